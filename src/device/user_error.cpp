#include "user_error.h"

#include <filesystem>
#include <new>

namespace tralvex {

namespace {

std::string plainLines(std::string text) {
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

std::string untranslated(const std::exception& error) {
    // Out of memory, or a size no container can hold: both mean the input or the request was
    // far larger than anything the program is made for.
    if (dynamic_cast<const std::bad_alloc*>(&error) || dynamic_cast<const std::length_error*>(&error))
        return "Недостаточно памяти для этого действия; оно отменено.";
    if (const auto* fs = dynamic_cast<const std::filesystem::filesystem_error*>(&error)) {
        std::string text = "Ошибка при работе с файлом";
        if (!fs->path1().empty())
            text += " " + fs->path1().string();
        return text + ": системная ошибка " + std::to_string(fs->code().value()) + ".";
    }
    return std::string("Внутренняя ошибка программы: ") + error.what() + ".";
}

} // namespace

std::string displayText(const std::exception& error) {
    if (dynamic_cast<const UserError*>(&error))
        return plainLines(error.what());
    return untranslated(error);
}

} // namespace tralvex
