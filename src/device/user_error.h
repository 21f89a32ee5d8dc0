#pragma once
// A refused action: carries the Russian text shown to the user. Lines are joined with "\r\n"
// as the texts are written; the error box shows them with plain line breaks.

#include <stdexcept>
#include <string>

namespace tralvex {

class UserError : public std::runtime_error {
public:
    explicit UserError(const std::string& text) : std::runtime_error(text) {}
};

} // namespace tralvex
