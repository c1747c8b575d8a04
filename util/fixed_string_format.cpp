// Fixed string: operator<< and the number formatters.
//
// Integers of every width go through one unsigned 64-bit digit routine, so
// they all truncate the same way: digits come least significant first and are
// dropped once the string is full, then the stored run is reversed. A number
// that does not fit therefore keeps its least significant digits.
#include <stdio.h>

#include "gatecomp/fixed_string.h"

namespace {

// Precision beyond which "%.*f" only adds exact zeros: a double's binary
// fraction has at most 1074 digits after the decimal point, so from here on
// nothing is rounded and the first 31 characters of the text no longer
// change. Clamping to it keeps the result and spares the C library a huge
// conversion (and the working storage it may allocate for one).
constexpr int kExactPrecision = 1100;

// Scratch text of the floating-point conversion: 31 characters and a 0.
constexpr int kScratchSize = 32;

void appendSigned(XKFixedStringBase& s, long long value) {
    unsigned long long magnitude = static_cast<unsigned long long>(value);
    if (value < 0) {
        s << '-';
        // Modulo 2^64, so the most negative value keeps its true magnitude.
        magnitude = 0ull - magnitude;
    }
    s.append_uint(magnitude, 10);
}

}  // namespace

const char XKFixedStringBase::hexdigits[17] = "0123456789ABCDEF";

void XKFixedStringBase::append_uint(unsigned long long value, int base) {
    if (base < 2 || base > 36) {
        *text_end = 0;
        return;
    }
    const unsigned long long divisor = static_cast<unsigned long long>(base);
    char* const start = text_end;
    do {
        const unsigned r = static_cast<unsigned>(value % divisor);
        *this << static_cast<char>(r < 10 ? '0' + r : 'A' + (r - 10));
        value /= divisor;
    } while (value != 0);
    reverse(start, text_end);
}

void XKFixedStringBase::append_double_with_precision(double value, int precision) {
    char scratch[kScratchSize] = {};
    if (precision > kExactPrecision) precision = kExactPrecision;
    snprintf(scratch, sizeof scratch, "%.*f", precision, value);
    // Terminated here too, for a C library that leaves a cut text open.
    scratch[kScratchSize - 1] = 0;
    append(scratch);
}

void XKFixedStringBase::append_hex_binary(const unsigned char* data, uint32_t count) {
    if (count == 0) return;
    char* const limit = buffer + buffer_capacity;
    // Last byte first: a little-endian integer reads most significant first.
    for (uint32_t i = count; i-- > 0 && text_end != limit;) {
        *text_end++ = hexdigits[data[i] >> 4];
        if (text_end != limit) *text_end++ = hexdigits[data[i] & 0x0F];
    }
    *text_end = 0;
}

XKFixedStringBase& XKFixedStringBase::operator<<(const XKFixedStringBase& other) {
    // A string without storage has no text; test before writing its terminator.
    if (other.buffer != nullptr) {
        *other.text_end = 0;
        append(other.buffer);
    } else {
        *text_end = 0;
    }
    return *this;
}

XKFixedStringBase& XKFixedStringBase::operator<<(char c) {
    if (text_end < buffer + buffer_capacity) *text_end++ = c;
    *text_end = 0;
    return *this;
}

XKFixedStringBase& XKFixedStringBase::operator<<(const char* s) {
    append(s);
    return *this;
}

XKFixedStringBase& XKFixedStringBase::operator<<(bool b) {
    append(b ? "true" : "false");
    return *this;
}

XKFixedStringBase& XKFixedStringBase::operator<<(short v) {
    appendSigned(*this, v);
    return *this;
}

XKFixedStringBase& XKFixedStringBase::operator<<(int v) {
    appendSigned(*this, v);
    return *this;
}

XKFixedStringBase& XKFixedStringBase::operator<<(long v) {
    appendSigned(*this, v);
    return *this;
}

XKFixedStringBase& XKFixedStringBase::operator<<(long long v) {
    appendSigned(*this, v);
    return *this;
}

XKFixedStringBase& XKFixedStringBase::operator<<(unsigned int v) {
    append_uint(v, 10);
    return *this;
}

XKFixedStringBase& XKFixedStringBase::operator<<(unsigned long v) {
    append_uint(v, 10);
    return *this;
}

XKFixedStringBase& XKFixedStringBase::operator<<(unsigned long long v) {
    append_uint(v, 10);
    return *this;
}

XKFixedStringBase& XKFixedStringBase::operator<<(float v) {
    append_double_with_precision(static_cast<double>(v), 5);
    return *this;
}

XKFixedStringBase& XKFixedStringBase::operator<<(double v) {
    append_double_with_precision(v, 10);
    return *this;
}
