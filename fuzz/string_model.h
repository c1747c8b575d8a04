// A model of one fixed-capacity string, built on std::string: the whole
// storage (capacity + 1 bytes: the text, its terminator and whatever lies
// behind them) and the length. Each member does what the string class
// promises, written the plain way: one bounded append step per character,
// sources read as they were before the call, searches and comparisons
// through std::string. A fuzz target runs every operation on a real string
// and on its model and compares the two storages byte for byte.
#pragma once

#include <cstdint>
#include <string>

namespace gcfuzz {

class StringModel {
public:
    static constexpr std::uint32_t npos = 0xFFFFFFFFu;

    // A string constructed over `storage` (its bytes as they are), empty.
    explicit StringModel(std::string storage);

    const std::string& storage() const { return storage_; }
    std::uint32_t length() const { return static_cast<std::uint32_t>(length_); }
    std::uint32_t capacity() const { return static_cast<std::uint32_t>(storage_.size() - 1); }
    // The text up to its first 0 character, as the members that read a
    // string as zero-terminated see it.
    std::string zeroTerminatedText() const;
    // The whole storage replaced by another string's (XKFixedString<N>'s
    // copy assignment); the length stays.
    void copyStorage(const std::string& storage) { storage_ = storage; }
    // Takes bytes the model leaves open from the real string.
    void adopt(std::size_t from, std::size_t to, const char* actual);

    // --- storage, assignment, element access, editing --------------------
    void terminate() { storage_[length_] = 0; }
    void clear();
    void put(char c);  // the bounded append step
    void appendChars(char c, std::uint32_t count);
    void appendText(const std::string& zeroTerminated);  // up to its first 0
    void appendBytes(const std::string& bytes);          // 0 bytes included
    void assignText(const std::string& zeroTerminated);
    void assignBytes(const std::string& bytes);
    std::uint32_t resize(std::uint32_t n);
    char at(std::uint32_t i) const { return storage_[clampedIndex(i)]; }
    void setAt(std::uint32_t i, char c) { storage_[clampedIndex(i)] = c; }
    void reverseRange(std::size_t first, std::size_t last);
    void toLower();
    void toUpper();
    void erase(std::uint32_t pos, std::uint32_t count);

    // --- formatting --------------------------------------------------------
    void appendUint(std::uint64_t value, int base);
    void appendSigned(std::int64_t value);
    void appendDouble(double value, int precision);
    void appendHex(const std::string& bytes);
    void appendBool(bool b) { appendText(b ? "true" : "false"); }

    // --- comparison, search, bulk erase --------------------------------------
    int compare(const std::string& zeroTerminated) const;
    int caseInsensitiveCompare(const std::string& zeroTerminated) const;
    std::uint32_t find(char c) const;
    std::uint32_t find(const std::string& zeroTerminated) const;
    std::uint32_t findFirstOf(const std::string& set, std::uint32_t pos) const;
    std::uint32_t findLastOf(const std::string& set, std::uint32_t pos) const;
    std::uint32_t findFirstNotOf(const std::string& set, std::uint32_t pos) const;
    std::uint32_t findLastNotOf(const std::string& set, std::uint32_t pos) const;
    void eraseAllOf(const std::string& set);
    void eraseAllNotOf(const std::string& set);

private:
    std::size_t room() const { return capacity() - length_; }
    std::size_t clampedIndex(std::uint32_t i) const { return i < capacity() ? i : capacity(); }
    std::string text() const { return storage_.substr(0, length_); }

    std::string storage_;
    std::size_t length_ = 0;
};

}  // namespace gcfuzz
