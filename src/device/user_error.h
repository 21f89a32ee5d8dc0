#pragma once
// A refused action: carries the Russian text shown to the user. Lines are joined with "\r\n"
// as the texts are written; the error box shows them with plain line breaks.

#include <exception>
#include <stdexcept>
#include <string>

namespace tralvex {

// The text of an error as the user reads it: "\r\n" line joins become plain line breaks.
inline std::string displayText(const std::exception& error) {
    std::string text = error.what();
    for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at))
        text.erase(at, 1);
    return text;
}

class UserError : public std::runtime_error {
public:
    explicit UserError(const std::string& text) : std::runtime_error(text) {}
    std::string displayText() const { return tralvex::displayText(*this); }
};

} // namespace tralvex
