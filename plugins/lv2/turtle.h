// Writing values into the bundle's Turtle files.
#pragma once

#include <string>
#include <string_view>

namespace gatecomp::lv2 {

// A Turtle decimal that reads back as the same float: the shortest digits
// that round-trip, never in exponent form, with a decimal point so that the
// literal is not an integer.
std::string decimal(double value);

// A Turtle string literal. The texts are plain, but quote marks and
// backslashes must still be escaped.
std::string quoted(std::string_view text);

}  // namespace gatecomp::lv2
