# Sanitizer flags for the whole tree. The test command builds with "address"; a separate
# build with "thread" runs the tests that exercise the device session from several threads.
if(TRALVEX_FUZZ)
    # Every library gets the fuzzer's coverage counters; only the targets link its main.
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "TRALVEX_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
        -fno-sanitize-recover=undefined -g)
    add_link_options(-fsanitize=address,undefined)
elseif(TRALVEX_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(TRALVEX_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT TRALVEX_SANITIZE STREQUAL "")
    message(FATAL_ERROR "TRALVEX_SANITIZE must be empty, address or thread")
endif()
