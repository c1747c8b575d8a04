// Fixed string: storage, assignment, element access, in-place editing and the
// append family.
//
// Every append copies at most the room left (capacity - length) and then
// stores the terminator, which gives the same text as appending one character
// at a time and dropping what does not fit. The number of bytes to copy is
// found first and the copy is a memmove, so a source that lies in the
// string's own buffer is read as it was before the call.
#include "gatecomp/fixed_string.h"

#include <stddef.h>
#include <string.h>

namespace {

// Characters of the zero-terminated s before its terminator, but at most
// limit. Reads no byte of s past the limit.
uint32_t boundedLength(const char* s, uint32_t limit) {
    uint32_t n = 0;
    while (n < limit && s[n] != 0) ++n;
    return n;
}

uint32_t minU32(uint32_t a, uint32_t b) { return a < b ? a : b; }

}  // namespace

const uint32_t XKFixedStringBase::npos;

XKFixedStringBase::XKFixedStringBase(char* storage, uint32_t capacity)
    : buffer(storage), buffer_capacity(capacity), text_end(storage) {
    // Hosts rely on this layout (pointer, 32-bit capacity, pointer).
    static_assert(offsetof(XKFixedStringBase, buffer) == 0, "XKFixedStringBase layout");
    static_assert(offsetof(XKFixedStringBase, buffer_capacity) == sizeof(char*), "XKFixedStringBase layout");
    static_assert(offsetof(XKFixedStringBase, text_end) == 2 * sizeof(char*), "XKFixedStringBase layout");
    static_assert(sizeof(XKFixedStringBase) == 3 * sizeof(char*), "XKFixedStringBase layout");
    *buffer = 0;
}

XKFixedStringBase::~XKFixedStringBase() {}

// --- assignment -------------------------------------------------------------

XKFixedStringBase& XKFixedStringBase::operator=(const XKFixedStringBase& other) {
    if (&other == this) return *this;
    // A string without storage has no text; test before writing its terminator.
    if (other.buffer == nullptr) {
        clear();
        return *this;
    }
    *other.text_end = 0;
    assign(other.buffer);
    return *this;
}

XKFixedStringBase& XKFixedStringBase::operator=(const char* s) {
    assign(s);
    return *this;
}

XKFixedStringBase& XKFixedStringBase::operator=(char c) {
    clear();
    return *this << c;
}

void XKFixedStringBase::assign(const char* s) {
    if (s == nullptr) {
        clear();
        return;
    }
    // Measured before anything is written, so that s may point into the text.
    assign(s, boundedLength(s, buffer_capacity));
}

void XKFixedStringBase::assign(const char* s, uint32_t count) {
    const uint32_t n = minU32(count, buffer_capacity);
    if (n != 0) memmove(buffer, s, n);
    text_end = buffer + n;
    *text_end = 0;
}

// --- element access and length ------------------------------------------------

char XKFixedStringBase::operator[](uint32_t i) const { return buffer[minU32(i, buffer_capacity)]; }

char& XKFixedStringBase::operator[](uint32_t i) { return buffer[minU32(i, buffer_capacity)]; }

uint32_t XKFixedStringBase::resize(uint32_t n) {
    text_end = buffer + minU32(n, buffer_capacity);
    *text_end = 0;
    return size();
}

uint32_t XKFixedStringBase::capacity() { return buffer_capacity; }

uint32_t XKFixedStringBase::max_size() { return buffer_capacity; }

char* XKFixedStringBase::peek() { return buffer; }

const char* XKFixedStringBase::c_str() const {
    *text_end = 0;
    return buffer;
}

void XKFixedStringBase::clear() {
    text_end = buffer;
    *buffer = 0;
}

uint32_t XKFixedStringBase::size() const { return static_cast<uint32_t>(text_end - buffer); }

uint32_t XKFixedStringBase::length() const { return size(); }

bool XKFixedStringBase::empty() const { return text_end == buffer; }

// --- in-place editing -----------------------------------------------------------

void XKFixedStringBase::reverse(char* first, char* last) {
    while (first < last) {
        --last;
        const char c = *first;
        *first = *last;
        *last = c;
        ++first;
    }
}

void XKFixedStringBase::reverse() { reverse(buffer, text_end); }

void XKFixedStringBase::to_lower() {
    for (char* p = buffer; p != text_end; ++p) {
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    }
}

void XKFixedStringBase::to_upper() {
    for (char* p = buffer; p != text_end; ++p) {
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
}

void XKFixedStringBase::erase(uint32_t pos, uint32_t count) {
    const uint32_t len = size();
    if (pos >= len || count == 0) return;
    const uint32_t n = minU32(count, len - pos);
    memmove(buffer + pos, buffer + pos + n, len - pos - n);
    resize(len - n);
}

// --- appending ------------------------------------------------------------------

void XKFixedStringBase::append(char c, uint32_t count) {
    const uint32_t n = minU32(count, buffer_capacity - size());
    memset(text_end, static_cast<unsigned char>(c), n);
    text_end += n;
    *text_end = 0;
}

void XKFixedStringBase::append(const char* s) {
    if (s == nullptr) return;
    append(s, boundedLength(s, buffer_capacity - size()));
}

void XKFixedStringBase::append(const char* first, const char* last) {
    // Measured as an address difference: first and last need not be a valid
    // range when first >= last, and nothing is read then.
    const uintptr_t from = reinterpret_cast<uintptr_t>(first);
    const uintptr_t to = reinterpret_cast<uintptr_t>(last);
    const uintptr_t span = to > from ? to - from : 0;
    const uint32_t room = buffer_capacity - size();
    append(first, span < room ? static_cast<uint32_t>(span) : room);
}

void XKFixedStringBase::append(const char* s, uint32_t count) {
    const uint32_t n = minU32(count, buffer_capacity - size());
    if (n != 0) memmove(text_end, s, n);
    text_end += n;
    *text_end = 0;
}

template class XKFixedString<4>;
