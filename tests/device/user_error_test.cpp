/*
 * Checks how displayText turns exceptions into Russian messages: UserError keeps its text with
 * CRLF reduced to LF, bad_alloc and length_error share one out-of-memory message, a
 * filesystem_error names its path and numeric error code, and other errors become an
 * internal-error line with their what() text.
 */
#include "user_error.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <system_error>

namespace tralvex {
namespace {

TEST(DisplayText, EveryErrorReadsInRussianNeverAsABareLibraryName) {
    EXPECT_EQ(displayText(UserError("Первая строка.\r\nВторая.")), "Первая строка.\nВторая.");
    EXPECT_EQ(displayText(std::bad_alloc()), "Недостаточно памяти для этого действия; оно отменено.");
    EXPECT_EQ(displayText(std::length_error("vector::_M_realloc_insert")),
              "Недостаточно памяти для этого действия; оно отменено.");
    const std::filesystem::filesystem_error fs("status", "/data/x.dat",
                                               std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(displayText(fs), "Ошибка при работе с файлом /data/x.dat: системная ошибка 13.");
    EXPECT_EQ(displayText(std::out_of_range("stoi")), "Внутренняя ошибка программы: stoi.");
}

} // namespace
} // namespace tralvex
