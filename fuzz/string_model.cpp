/*
 * Works out what each string operation should leave in a storage that is compared as a whole, so
 * bytes behind the terminator matter as much as the text. Added characters pass through put, which
 * drops them once the capacity is reached, and erase ends in resize; both write the terminator at
 * the new length. Searches look only at the text before length_, and some of them also stop at a 0
 * character inside it.
 */
#include "string_model.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace gcfuzz {

namespace {

// The set of a search: the characters before its terminator; 0 is never a
// member.
std::string members(const std::string& set) { return std::string(set.c_str()); }

int foldedLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

std::uint32_t position(std::size_t p) {
    return p == std::string::npos ? StringModel::npos : static_cast<std::uint32_t>(p);
}

}  // namespace

// The storage needs at least one byte, since the capacity is its size minus the terminator. Only
// the first byte changes; the rest stays as handed in.
StringModel::StringModel(std::string storage) : storage_(std::move(storage)) { storage_[0] = 0; }

std::string StringModel::zeroTerminatedText() const { return std::string(text().c_str()); }

// The range is half open, and `to` must not exceed the size of the storage.
void StringModel::adopt(std::size_t from, std::size_t to, const char* actual) {
    for (std::size_t i = from; i < to; ++i) storage_[i] = actual[i];
}

void StringModel::clear() {
    length_ = 0;
    terminate();
}

// On a full string the character is dropped and the terminator rewritten: with 4 bytes of storage,
// a fourth put leaves the length at 3.
void StringModel::put(char c) {
    if (length_ < capacity()) storage_[length_++] = c;
    terminate();
}

void StringModel::appendChars(char c, std::uint32_t count) {
    for (std::uint32_t i = 0; i < count && length_ < capacity(); ++i) put(c);
    terminate();
}

void StringModel::appendText(const std::string& zeroTerminated) { appendBytes(std::string(zeroTerminated.c_str())); }

void StringModel::appendBytes(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size() && length_ < capacity(); ++i) put(bytes[i]);
    terminate();
}

void StringModel::assignText(const std::string& zeroTerminated) {
    clear();
    appendText(zeroTerminated);
}

void StringModel::assignBytes(const std::string& bytes) {
    clear();
    appendBytes(bytes);
}

// Growing fills nothing in: the bytes already in the storage become text. With 8 bytes of storage,
// resize(20) gives and returns 7.
std::uint32_t StringModel::resize(std::uint32_t n) {
    length_ = std::min<std::size_t>(n, capacity());
    terminate();
    return length();
}

void StringModel::reverseRange(std::size_t first, std::size_t last) {
    if (first < last) std::reverse(storage_.begin() + static_cast<std::ptrdiff_t>(first),
                                   storage_.begin() + static_cast<std::ptrdiff_t>(last));
}

void StringModel::toLower() {
    for (std::size_t i = 0; i < length_; ++i) {
        if (storage_[i] >= 'A' && storage_[i] <= 'Z') storage_[i] = static_cast<char>(storage_[i] - 'A' + 'a');
    }
}

void StringModel::toUpper() {
    for (std::size_t i = 0; i < length_; ++i) {
        if (storage_[i] >= 'a' && storage_[i] <= 'z') storage_[i] = static_cast<char>(storage_[i] - 'a' + 'A');
    }
}

// The tail moves down and the bytes behind the new terminator keep their old values. For "abcdef",
// erase(1, 2) first gives "adefef", then the terminator at index 4 leaves "adef", 0, "f".
void StringModel::erase(std::uint32_t pos, std::uint32_t count) {
    if (pos >= length_ || count == 0) return;
    const std::size_t n = std::min<std::size_t>(count, length_ - pos);
    const std::string rest = storage_.substr(pos + n, length_ - pos - n);
    storage_.replace(pos, rest.size(), rest);
    resize(static_cast<std::uint32_t>(length_ - n));
}

void StringModel::appendUint(std::uint64_t value, int base) {
    if (base < 2 || base > 36) {
        terminate();
        return;
    }
    // Least significant digit first, each by the bounded append step: the
    // digits that fit are the least significant ones.
    std::string digits;
    do {
        const auto r = static_cast<unsigned>(value % static_cast<std::uint64_t>(base));
        digits += static_cast<char>(r < 10 ? '0' + r : 'A' + (r - 10));
        value /= static_cast<std::uint64_t>(base);
    } while (value != 0);
    // With room for 2, the value 1234 yields the digits "4321", keeps "43" and appends "34".
    const std::size_t kept = std::min(digits.size(), room());
    std::string stored = digits.substr(0, kept);
    std::reverse(stored.begin(), stored.end());
    appendBytes(stored);
}

void StringModel::appendSigned(std::int64_t value) {
    std::uint64_t magnitude = static_cast<std::uint64_t>(value);
    if (value < 0) {
        put('-');
        // Negating in unsigned arithmetic also works for the smallest value, whose magnitude of
        // 2^63 does not fit a signed 64-bit integer.
        magnitude = 0 - magnitude;
    }
    appendUint(magnitude, 10);
}

void StringModel::appendDouble(double value, int precision) {
    // A negative precision means none given: 6 digits. From 1074 digits on a
    // double's decimal expansion is exact and only zeros follow, so the first
    // 31 characters no longer change.
    if (precision < 0) precision = 6;
    precision = std::min(precision, 1080);
    // The first call only measures. 1e300, for example, has 301 digits before the point, of which
    // the first 31 are appended if there is room.
    const int length = std::snprintf(nullptr, 0, "%.*f", precision, value);
    std::string formatted(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(formatted.data(), formatted.size(), "%.*f", precision, value);
    appendText(formatted.substr(0, 31));
}

// The last byte comes first, so the bytes 01 02 become "0201". Empty input returns at once and,
// unlike appendBytes, does not rewrite the terminator.
void StringModel::appendHex(const std::string& bytes) {
    if (bytes.empty()) return;
    static const char digits[] = "0123456789ABCDEF";
    for (std::size_t i = bytes.size(); i-- > 0;) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        put(digits[b >> 4]);
        put(digits[b & 0x0F]);
    }
}

// Behind its end a string reads as 0, so a prefix sorts first: "ab" against "abc" gives -1. Bytes
// compare as unsigned, which puts 0x80 after 'z'.
int StringModel::compare(const std::string& zeroTerminated) const {
    const std::string a = zeroTerminatedText(), b(zeroTerminated.c_str());
    for (std::size_t i = 0;; ++i) {
        const auto ca = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto cb = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

// Returns the difference of the folded characters, not just its sign: "b" against "D" gives 98 -
// 100 = -2.
int StringModel::caseInsensitiveCompare(const std::string& zeroTerminated) const {
    const std::string a = zeroTerminatedText(), b(zeroTerminated.c_str());
    for (std::size_t i = 0;; ++i) {
        const int fa = foldedLower(static_cast<unsigned char>(i < a.size() ? a[i] : 0));
        const int fb = foldedLower(static_cast<unsigned char>(i < b.size() ? b[i] : 0));
        if (fa == 0 || fa != fb) return fa - fb;
    }
}

std::uint32_t StringModel::find(char c) const { return position(text().find(c)); }

// An empty search string is not found, whereas std::string::find would report position 0.
std::uint32_t StringModel::find(const std::string& zeroTerminated) const {
    const std::string s(zeroTerminated.c_str());
    if (s.empty() || length_ == 0 || s.size() > length_) return npos;
    return position(text().find(s));
}

std::uint32_t StringModel::findFirstOf(const std::string& set, std::uint32_t pos) const {
    if (pos >= length_) return npos;
    // The scan ends at the first 0 character.
    const std::string scanned(text().substr(pos).c_str());
    const std::size_t i = scanned.find_first_of(members(set));
    return i == std::string::npos ? npos : static_cast<std::uint32_t>(pos + i);
}

// Unlike findFirstOf, this scan goes on past 0 characters. As 0 is never a member of the set, it
// counts as a match.
std::uint32_t StringModel::findFirstNotOf(const std::string& set, std::uint32_t pos) const {
    if (pos >= length_) return npos;
    return position(text().find_first_not_of(members(set), pos));
}

// `pos` is where the search starts, not where it ends: in "abcab", the set "a" from 1 gives 3. The
// forward scans stop at a 0 character, as in findFirstOf.
std::uint32_t StringModel::findLastOf(const std::string& set, std::uint32_t pos) const {
    std::uint32_t result = npos;
    while (pos < length_) {
        const std::uint32_t i = findFirstOf(set, pos);
        if (i == npos) break;
        result = i;
        pos = i + 1;
    }
    return result;
}

std::uint32_t StringModel::findLastNotOf(const std::string& set, std::uint32_t pos) const {
    std::uint32_t result = npos;
    while (pos < length_) {
        const std::uint32_t i = findFirstNotOf(set, pos);
        if (i == npos) break;
        result = i;
        pos = i + 1;
    }
    return result;
}

// `pos` stays put after an erase because the next character has moved into it. Members behind a 0
// character inside the text are not reached and stay.
void StringModel::eraseAllOf(const std::string& set) {
    std::uint32_t pos = 0;
    while ((pos = findFirstOf(set, pos)) != npos) erase(pos, 1);
}

// Removes 0 characters inside the text as well, since they are never members of the set.
void StringModel::eraseAllNotOf(const std::string& set) {
    std::uint32_t pos = 0;
    while ((pos = findFirstNotOf(set, pos)) != npos) erase(pos, 1);
}

}  // namespace gcfuzz
