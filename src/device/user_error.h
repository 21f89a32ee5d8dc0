#pragma once
// A refused action: carries the Russian text shown to the user. Lines are joined with "\r\n"
// as the texts are written; the error box shows them with plain line breaks.

#include <exception>
#include <stdexcept>
#include <string>

namespace tralvex {

// The text of an error as the user reads it: "\r\n" line joins become plain line breaks. A
// UserError gives its own text; anything else thrown (out of memory, a library's own exception)
// is told in Russian too, never as a bare library name such as "std::bad_alloc".
std::string displayText(const std::exception& error);

class UserError : public std::runtime_error {
public:
    explicit UserError(const std::string& text) : std::runtime_error(text) {}
    std::string displayText() const { return tralvex::displayText(*this); }
};

} // namespace tralvex
