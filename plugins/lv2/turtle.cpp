/*
 * Turns a number or a text into a Turtle literal; the cast to float decides how many digits are
 * enough.
 */
#include "turtle.h"

#include <charconv>

namespace gatecomp::lv2 {

std::string decimal(double value) {
    char text[80];  // room for any float in fixed notation
    const auto result = std::to_chars(text, text + sizeof text, static_cast<float>(value), std::chars_format::fixed);
    std::string s(text, result.ptr);
    // A whole value prints no point: 3 becomes "3", then "3.0".
    if (s.find('.') == std::string::npos) s += ".0";
    return s;
}

std::string quoted(std::string_view text) {
    std::string s = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') s += '\\';
        s += c;
    }
    return s + "\"";
}

}  // namespace gatecomp::lv2
