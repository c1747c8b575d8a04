// Fixed string: comparison, search and bulk erasing.
//
// The comparisons and the *_of set searches read the text as a zero-terminated
// string and stop at its first 0 character; find() and the *_not_of searches
// work on the whole counted text. No scan ever runs past the length, also when
// a caller has overwritten the terminator through operator[] or peek().
#include <string.h>

#include "gatecomp/fixed_string.h"

namespace {

// The character 0 is never a member of a set.
bool isMember(const char* set, char c) {
    if (c == 0) return false;
    for (; *set != 0; ++set) {
        if (*set == c) return true;
    }
    return false;
}

int foldToLower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; }

// -1, 0 or +1 for the byte order of two zero-terminated texts.
int compareTexts(const char* a, const char* b) {
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
    for (; *pa == *pb; ++pa, ++pb) {
        if (*pa == 0) return 0;
    }
    return *pa < *pb ? -1 : 1;
}

int caseInsensitiveCompareTexts(const char* a, const char* b) {
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
    for (;; ++pa, ++pb) {
        const int fa = foldToLower(*pa);
        const int fb = foldToLower(*pb);
        if (fa == 0 || fa != fb) return fa - fb;
    }
}

}  // namespace

// --- comparison ---------------------------------------------------------------

int XKFixedStringBase::compare(const char* s) const {
    if (s == nullptr) return 1;
    return compareTexts(c_str(), s);
}

int XKFixedStringBase::compare(const XKFixedStringBase& other) const {
    // A string without storage compares below everything; test before
    // writing its terminator.
    if (other.buffer == nullptr) return 1;
    return compare(other.c_str());
}

int XKFixedStringBase::case_insensitive_compare(const char* s) const {
    if (s == nullptr) return 1;
    return caseInsensitiveCompareTexts(c_str(), s);
}

int XKFixedStringBase::case_insensitive_compare(const XKFixedStringBase& other) const {
    if (other.buffer == nullptr) return 1;
    return case_insensitive_compare(other.c_str());
}

// --- search -------------------------------------------------------------------

uint32_t XKFixedStringBase::find(char c) const {
    const void* hit = memchr(buffer, static_cast<unsigned char>(c), size());
    return hit != nullptr ? static_cast<uint32_t>(static_cast<const char*>(hit) - buffer) : npos;
}

uint32_t XKFixedStringBase::find(const char* s) const {
    const uint32_t len = size();
    // Count s only as far as it could still fit.
    uint32_t n = 0;
    while (n <= len && s[n] != 0) ++n;
    if (n == 0 || len == 0 || n > len) return npos;
    for (uint32_t k = 0; k <= len - n; ++k) {
        if (memcmp(buffer + k, s, n) == 0) return k;
    }
    return npos;
}

uint32_t XKFixedStringBase::find_first_of(const char* set, uint32_t pos) const {
    const uint32_t len = size();
    for (uint32_t i = pos; i < len && buffer[i] != 0; ++i) {
        if (isMember(set, buffer[i])) return i;
    }
    return npos;
}

uint32_t XKFixedStringBase::find_first_not_of(const char* set, uint32_t pos) const {
    const uint32_t len = size();
    for (uint32_t i = pos; i < len; ++i) {
        if (!isMember(set, buffer[i])) return i;
    }
    return npos;
}

uint32_t XKFixedStringBase::find_last_of(const char* set, uint32_t pos) const {
    uint32_t result = npos;
    for (uint32_t i = find_first_of(set, pos); i != npos; i = find_first_of(set, i + 1)) result = i;
    return result;
}

uint32_t XKFixedStringBase::find_last_not_of(const char* set, uint32_t pos) const {
    uint32_t result = npos;
    for (uint32_t i = find_first_not_of(set, pos); i != npos; i = find_first_not_of(set, i + 1)) result = i;
    return result;
}

// --- bulk erase -----------------------------------------------------------------
//
// One compacting pass each: the kept characters move down in order, and the
// length and terminator are written only when something was removed. The
// vacated bytes are zeroed, as removing the characters one at a time leaves
// them (each removal stores a terminator one byte lower); a later resize that
// grows the text shows them.

void XKFixedStringBase::erase_all_of(const char* set) {
    const uint32_t len = size();
    uint32_t read = 0;
    uint32_t write = 0;
    // Only the characters before the first 0 are candidates.
    for (; read < len && buffer[read] != 0; ++read) {
        if (!isMember(set, buffer[read])) buffer[write++] = buffer[read];
    }
    if (write == read) return;
    memmove(buffer + write, buffer + read, len - read);
    const uint32_t kept = len - (read - write);
    memset(buffer + kept, 0, len - kept);
    resize(kept);
}

void XKFixedStringBase::erase_all_not_of(const char* set) {
    const uint32_t len = size();
    uint32_t write = 0;
    for (uint32_t read = 0; read < len; ++read) {
        if (isMember(set, buffer[read])) buffer[write++] = buffer[read];
    }
    if (write == len) return;
    memset(buffer + write, 0, len - write);
    resize(write);
}
