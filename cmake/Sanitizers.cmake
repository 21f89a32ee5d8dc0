# Sanitizer flags for the whole tree. The test command builds with "address"; a separate
# build with "thread" runs the tests that exercise the device session from several threads.
if(TRALVEX_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(TRALVEX_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT TRALVEX_SANITIZE STREQUAL "")
    message(FATAL_ERROR "TRALVEX_SANITIZE must be empty, address or thread")
endif()
