// Fuzz target: the fixed-capacity string class. A fuzz input is a sequence of
// operations on five strings (three over host storage of fuzzed capacities,
// two of the exported XKFixedString<4>); every operation runs on the real
// string and on its StringModel, and after every operation each string's
// length, capacity and whole storage must equal its model's.
//
// Host storage lies flush against a page without access, and so does every
// source, set and byte block the fuzzer hands over; arguments that must not
// be read at all (a counted source when nothing fits, the set of a search
// that starts past the end, an empty byte block) point into a page without
// access.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_input.h"
#include "gatecomp/fixed_string.h"
#include "guarded_block.h"
#include "string_model.h"

namespace gcfuzz {
namespace {

// A string over storage the host provides.
class HostString : public XKFixedStringBase {
public:
    HostString(char* storage, std::uint32_t capacity) : XKFixedStringBase(storage, capacity) {}
    ~HostString() = default;
};

using Small = XKFixedString<4>;

constexpr std::uint8_t kFill = 0x5A;  // what unused storage holds
constexpr int kHostStrings = 3;
constexpr int kSmallStrings = 2;
constexpr int kStrings = kHostStrings + kSmallStrings;
constexpr int kMaxOperations = 256;

// Storage for an XKFixedString<4> on the heap, so that the address
// sanitizer sees its bounds.
struct SmallSlot {
    alignas(Small) unsigned char raw[sizeof(Small)];
};

struct Subject {
    XKFixedStringBase* str = nullptr;
    StringModel model{std::string(1, '\0')};
};

class Strings {
public:
    explicit Strings(FuzzInput& in) {
        for (int i = 0; i < kHostStrings; ++i) {
            const std::uint32_t capacity = in.u8() % 4 == 0 ? in.inRange(0, 300)
                                                           : in.pick<std::uint32_t>({0, 1, 2, 4, 7, 16, 31, 64});
            storage_[i] = std::make_unique<GuardedBlock>(capacity + 1, in.flag() ? Flush::Start : Flush::End, kFill);
            constructHost(i);
        }
        for (int i = 0; i < kSmallStrings; ++i) {
            slots_[i] = std::make_unique<SmallSlot>();
            std::memset(slots_[i]->raw, kFill, sizeof slots_[i]->raw);
            Small* s = new (slots_[i]->raw) Small;
            placeSmall(kHostStrings + i, s);
        }
    }
    ~Strings() {
        for (int i = 0; i < kSmallStrings; ++i) small(kHostStrings + i)->~Small();
    }
    Strings(const Strings&) = delete;
    Strings& operator=(const Strings&) = delete;

    Subject& operator[](int i) { return subjects_[i]; }
    static bool isSmall(int i) { return i >= kHostStrings; }
    Small* small(int i) { return std::launder(reinterpret_cast<Small*>(slots_[i - kHostStrings]->raw)); }

    // A fresh XKFixedStringBase over host string i's storage, as it is.
    void constructHost(int i) {
        hosts_[i].reset();
        char* storage = reinterpret_cast<char*>(storage_[i]->data());
        const auto capacity = static_cast<std::uint32_t>(storage_[i]->size() - 1);
        hosts_[i] = std::make_unique<HostString>(storage, capacity);
        subjects_[i].str = hosts_[i].get();
        subjects_[i].model = StringModel(std::string(storage, capacity + 1));
    }

    // XKFixedString<4>(source) in place of small string i.
    void copyConstructSmall(int i, int source) {
        small(i)->~Small();
        std::memset(slots_[i - kHostStrings]->raw, kFill, sizeof(Small));
        Small* s = new (slots_[i - kHostStrings]->raw) Small(*small(source));
        subjects_[i].str = s;
    }

    void placeSmall(int i, Small* s) {
        subjects_[i].str = s;
        subjects_[i].model = StringModel(std::string(s->peek(), 5));
    }

private:
    std::unique_ptr<GuardedBlock> storage_[kHostStrings];
    std::unique_ptr<HostString> hosts_[kHostStrings];
    std::unique_ptr<SmallSlot> slots_[kSmallStrings];
    Subject subjects_[kStrings];
};

// Bytes drawn mostly from a few characters, so that searches and comparisons
// find something: letters of both cases, the characters between the cases
// ('[' to '`'), a space, digits, 0 and a byte above 0x7F.
char someChar(FuzzInput& in) {
    static const char alphabet[] = {'a', 'b', 'c', 'A', 'B', 'z', 'Z', ' ', '_', '[', '`', '1', '9', '\0', '\xE9'};
    if (in.u8() % 4 == 0) return static_cast<char>(in.u8());
    return alphabet[in.below(sizeof alphabet)];
}

std::string someBytes(FuzzInput& in, std::size_t n) {
    std::string s(n, '\0');
    for (char& c : s) c = someChar(in);
    return s;
}

const char* noAccess() { return static_cast<const char*>(GuardedBlock::noAccess()); }

// The arguments of one operation, with the fenced memory they lie in.
class Arguments {
public:
    Arguments(FuzzInput& in, Strings& strings) : in_(in), strings_(strings) {}

    struct Text {
        const char* ptr;
        std::string value;  // what a read up to the terminator sees
    };
    struct Bytes {
        const char* ptr;
        std::uint32_t count;
        std::string value;  // the bytes that are read
    };

    // A zero-terminated string: fuzzed bytes ending at a fence, text inside
    // one of the strings (its c_str() plus an offset; never inside `exclude`),
    // or a null pointer.
    Text text(bool allowNull, const Subject* exclude = nullptr) {
        const std::uint8_t kind = in_.u8() % 8;
        if (kind == 0 && allowNull) return {nullptr, ""};
        const int from = static_cast<int>(in_.below(kStrings));
        if (kind <= 2 && &strings_[from] != exclude) {
            Subject& s = strings_[from];
            const char* p = s.str->c_str() + in_.below(s.model.length() + 1);
            s.model.terminate();
            return {p, std::string(p)};
        }
        const std::string bytes = someBytes(in_, in_.below(40));
        GuardedBlock& b = block(bytes.size() + 1);
        std::memcpy(b.data(), bytes.c_str(), bytes.size() + 1);
        return {reinterpret_cast<const char*>(b.data()), std::string(bytes.c_str())};
    }

    // A counted source of which at most `readable` bytes are read: fuzzed
    // bytes ending at a fence, bytes inside one of the strings' storage, or,
    // when nothing is read, an address without access.
    Bytes bytes(std::uint32_t readable) {
        const std::uint8_t kind = in_.u8() % 4;
        if (kind == 0) {
            Subject& s = strings_[static_cast<int>(in_.below(kStrings))];
            const std::uint32_t at = in_.below(s.model.capacity() + 1);
            const std::uint32_t count = in_.below(s.model.capacity() + 2 - at);
            const char* p = s.str->peek() + at;
            return {p, count, std::string(p, std::min(count, readable))};
        }
        const std::uint32_t count = kind == 1 ? in_.u32() : in_.below(48);
        if (std::min(count, readable) == 0 && in_.flag()) return {noAccess(), count, ""};
        // Only what is read need exist: a huge count still reads at most the
        // room of a string (at most 300 here).
        const std::uint32_t stored = std::min<std::uint32_t>(count, 512);
        const std::uint32_t read = std::min(count, readable);
        const std::string value = someBytes(in_, stored);
        GuardedBlock& b = block(stored);
        std::memcpy(b.data(), value.data(), stored);
        return {reinterpret_cast<const char*>(b.data()), count, value.substr(0, read)};
    }

    // A set for the searches and bulk erases; one that must not be read (the
    // search starts at or past the length) may be an address without access.
    // The set of a bulk erase is not the text it edits.
    Text set(bool read, const Subject* edited = nullptr) {
        if (!read && in_.flag()) return {noAccess(), ""};
        return text(false, edited);
    }

    // `count` fuzzed bytes ending at a fence; none: an address without access.
    Bytes byteBlock() {
        const std::uint32_t count = in_.below(20);
        if (count == 0) return {noAccess(), 0, ""};
        std::string value(count, '\0');
        for (char& c : value) c = static_cast<char>(in_.u8());
        GuardedBlock& b = block(count);
        std::memcpy(b.data(), value.data(), count);
        return {reinterpret_cast<const char*>(b.data()), count, value};
    }

    std::uint32_t position(const Subject& s) {
        switch (in_.u8() % 4) {
            case 0: return in_.pick<std::uint32_t>({0xFFFFFFFFu, 0x80000000u, s.model.capacity() + 1});
            default: return in_.below(s.model.length() + 2);
        }
    }

    double real() {
        if (in_.flag()) return static_cast<double>(in_.floatValue());
        return std::bit_cast<double>(in_.u64());
    }

private:
    GuardedBlock& block(std::size_t bytes) {
        blocks_.push_back(std::make_unique<GuardedBlock>(bytes, Flush::End, kFill));
        return *blocks_.back();
    }

    FuzzInput& in_;
    Strings& strings_;
    std::vector<std::unique_ptr<GuardedBlock>> blocks_;
};

// A storage as text: printable bytes as they are, others as \xNN, a bar
// where the text ends.
std::string shown(const char* storage, std::uint32_t capacity, std::uint32_t length) {
    std::string out;
    for (std::uint32_t k = 0; k <= capacity; ++k) {
        if (k == length) out += '|';
        const auto c = static_cast<unsigned char>(storage[k]);
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", c);
        out += c >= 0x20 && c < 0x7F && c != '\\' ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    return out;
}

// GCFUZZ_TRACE=1 in the environment prints every operation and the models
// it leaves, for reading a saved crash input.
void trace(Strings& strings, int op, int t, int u) {
    static const bool on = std::getenv("GCFUZZ_TRACE") != nullptr;
    if (!on) return;
    std::fprintf(stderr, "operation %d on string %d (other %d):", op, t, u);
    for (int i = 0; i < kStrings; ++i) {
        const StringModel& m = strings[i].model;
        std::fprintf(stderr, " [%s]", shown(m.storage().data(), m.capacity(), m.length()).c_str());
    }
    std::fprintf(stderr, "\n");
}

void expectSame(Strings& strings, int op) {
    for (int i = 0; i < kStrings; ++i) {
        Subject& s = strings[i];
        const StringModel& m = s.model;
        const XKFixedStringBase& cs = *s.str;
        GCFUZZ_CHECK(cs.size() == m.length() && cs.length() == m.length() && cs.empty() == (m.length() == 0),
                     "operation %d: string %d holds [%s], its model [%s]", op, i,
                     shown(s.str->peek(), m.capacity(), cs.size()).c_str(),
                     shown(m.storage().data(), m.capacity(), m.length()).c_str());
        GCFUZZ_CHECK(s.str->capacity() == m.capacity() && s.str->max_size() == m.capacity(),
                     "operation %d: string %d has capacity %u, its model %u", op, i, s.str->capacity(),
                     m.capacity());
        GCFUZZ_CHECK(std::memcmp(s.str->peek(), m.storage().data(), m.capacity() + 1) == 0,
                     "operation %d: string %d holds [%s], its model [%s]", op, i,
                     shown(s.str->peek(), m.capacity(), cs.size()).c_str(),
                     shown(m.storage().data(), m.capacity(), m.length()).c_str());
    }
}

#define EXPECT_RESULT(actual, expected) \
    GCFUZZ_CHECK((actual) == (expected), "operation %d on string %d: result %lld, model %lld", op, t, \
                 static_cast<long long>(actual), static_cast<long long>(expected))
#define EXPECT_ADDRESS(actual, expected)                                                                  \
    GCFUZZ_CHECK(static_cast<const void*>(actual) == static_cast<const void*>(expected),                  \
                 "operation %d on string %d: address %p, expected %p", op, t, static_cast<const void*>(actual), \
                 static_cast<const void*>(expected))

// One operation, chosen and parameterised by the input.
void runOperation(FuzzInput& in, Strings& strings) {
    Arguments args(in, strings);
    const int op = static_cast<int>(in.u8() % 46);
    const int t = static_cast<int>(in.below(kStrings));
    const int u = static_cast<int>(in.below(kStrings));
    Subject& s = strings[t];
    XKFixedStringBase& str = *s.str;
    StringModel& m = s.model;
    Subject& other = strings[u];
    const std::uint32_t room = m.capacity() - m.length();
    switch (op) {
        case 0: {
            const Arguments::Text a = args.text(true);
            EXPECT_ADDRESS(&(str = a.ptr), &str);
            m.assignText(a.value);
            break;
        }
        case 1: {
            const Arguments::Text a = args.text(true);
            str.assign(a.ptr);
            m.assignText(a.value);
            break;
        }
        case 2: {
            const Arguments::Bytes a = args.bytes(m.capacity());
            str.assign(a.ptr, a.count);
            m.assignBytes(a.value);
            break;
        }
        case 3: {
            const char c = someChar(in);
            EXPECT_ADDRESS(&(str = c), &str);
            m.clear();
            m.put(c);
            break;
        }
        case 4:  // operator=(const XKFixedStringBase&)
            EXPECT_ADDRESS(&(str = *other.str), &str);
            if (u != t) {
                other.model.terminate();
                m.assignText(other.model.zeroTerminatedText());
            }
            break;
        case 5:  // XKFixedString<4>::operator=
            if (Strings::isSmall(t) && Strings::isSmall(u)) {
                EXPECT_ADDRESS(&strings.small(t)->operator=(*strings.small(u)), strings.small(t));
                if (u != t) {
                    other.model.terminate();
                    m.assignText(other.model.zeroTerminatedText());
                    m.copyStorage(other.model.storage());
                }
            }
            break;
        case 6:  // XKFixedString<4> copy constructor
            if (Strings::isSmall(t) && Strings::isSmall(u) && u != t) {
                other.model.terminate();
                const std::string text = other.model.zeroTerminatedText();
                strings.copyConstructSmall(t, u);
                m = StringModel(std::string(5, static_cast<char>(kFill)));
                m.appendText(text);
            }
            break;
        case 7:  // a base string constructed afresh over its storage
            if (!Strings::isSmall(t)) strings.constructHost(t);
            break;
        case 8: {
            const char c = someChar(in);
            const std::uint32_t count = in.flag() ? in.u32() : in.below(10);
            str.append(c, count);
            m.appendChars(c, count);
            break;
        }
        case 9: {
            const Arguments::Text a = args.text(true);
            str.append(a.ptr);
            if (a.ptr) m.appendText(a.value);
            break;
        }
        case 10: {
            const Arguments::Bytes a = args.bytes(room);
            str.append(a.ptr, a.count);
            m.appendBytes(a.value);
            break;
        }
        case 11: {  // the range form, over at most 512 bytes
            const Arguments::Bytes a = args.bytes(room);
            if (a.count <= 512) {
                str.append(a.ptr, a.ptr + a.count);
                m.appendBytes(a.value);
            }
            break;
        }
        case 12: {  // a range that is empty or reversed: nothing is read
            const char* first = noAccess();
            str.append(first, first - in.below(4));
            m.terminate();
            break;
        }
        case 13: {
            const char c = someChar(in);
            EXPECT_ADDRESS(&(str << c), &str);
            m.put(c);
            break;
        }
        case 14: {
            const Arguments::Text a = args.text(true);
            EXPECT_ADDRESS(&(str << a.ptr), &str);
            if (a.ptr) m.appendText(a.value);
            break;
        }
        case 15:
            EXPECT_ADDRESS(&(str << *other.str), &str);
            other.model.terminate();
            m.appendText(other.model.zeroTerminatedText());
            break;
        case 16: {
            const bool b = in.flag();
            EXPECT_ADDRESS(&(str << b), &str);
            m.appendBool(b);
            break;
        }
        case 17: {
            const auto v = static_cast<short>(in.u16());
            EXPECT_ADDRESS(&(str << v), &str);
            m.appendSigned(v);
            break;
        }
        case 18: {
            const int v = in.flag() ? in.i32() : in.pick<int>({0, -1, INT32_MIN, INT32_MAX, 123456, -12345});
            EXPECT_ADDRESS(&(str << v), &str);
            m.appendSigned(v);
            break;
        }
        case 19: {
            const auto v = static_cast<long>(in.u64());
            EXPECT_ADDRESS(&(str << v), &str);
            m.appendSigned(v);
            break;
        }
        case 20: {
            const auto v = static_cast<long long>(in.flag() ? in.u64() : 0x8000000000000000ull);
            EXPECT_ADDRESS(&(str << v), &str);
            m.appendSigned(v);
            break;
        }
        case 21: {
            const unsigned v = in.u32();
            EXPECT_ADDRESS(&(str << v), &str);
            m.appendUint(v, 10);
            break;
        }
        case 22: {
            const auto v = static_cast<unsigned long>(in.u64());
            EXPECT_ADDRESS(&(str << v), &str);
            m.appendUint(v, 10);
            break;
        }
        case 23: {
            const unsigned long long v = in.u64();
            EXPECT_ADDRESS(&(str << v), &str);
            m.appendUint(v, 10);
            break;
        }
        case 24: {
            const float v = in.floatValue();
            EXPECT_ADDRESS(&(str << v), &str);
            m.appendDouble(v, 5);
            break;
        }
        case 25: {
            const double v = args.real();
            EXPECT_ADDRESS(&(str << v), &str);
            m.appendDouble(v, 10);
            break;
        }
        case 26: {
            const double v = args.real();
            const int precision = in.u8() % 2 ? in.inRange(-3, 40)
                                              : in.pick<int>({-1, INT32_MIN, 1073, 1074, 1100, 1101, 5000, INT32_MAX});
            str.append_double_with_precision(v, precision);
            m.appendDouble(v, precision);
            break;
        }
        case 27: {
            const std::uint64_t v = in.u64() >> (in.u8() % 64);
            const int base = in.u8() % 8 == 0 ? in.pick<int>({0, 1, 37, -1, -16, INT32_MIN}) : in.inRange(2, 36);
            str.append_uint(v, base);
            m.appendUint(v, base);
            break;
        }
        case 28: {
            const Arguments::Bytes a = args.byteBlock();
            str.append_hex_binary(reinterpret_cast<const unsigned char*>(a.ptr), a.count);
            m.appendHex(a.value);
            break;
        }
        case 29: {
            const std::uint32_t i = args.position(s);
            EXPECT_RESULT(static_cast<const XKFixedStringBase&>(str)[i], m.at(i));
            break;
        }
        case 30: {  // a write through operator[] or peek(), the terminator included
            const std::uint32_t i = args.position(s);
            const char c = someChar(in);
            char& at = in.flag() ? str[i] : str.peek()[std::min(i, m.capacity())];
            EXPECT_ADDRESS(&at, str.peek() + std::min(i, m.capacity()));
            at = c;
            m.setAt(i, c);
            break;
        }
        case 31: {
            const std::uint32_t n = args.position(s);
            EXPECT_RESULT(str.resize(n), m.resize(n));
            break;
        }
        case 32:
            str.clear();
            m.clear();
            break;
        case 33:
            EXPECT_ADDRESS(str.c_str(), str.peek());
            m.terminate();
            break;
        case 34: {  // reverse(first, last) over any string's storage
            const std::uint32_t a = in.below(other.model.capacity() + 2);
            const std::uint32_t b = in.below(other.model.capacity() + 2);
            str.reverse(other.str->peek() + a, other.str->peek() + b);
            other.model.reverseRange(a, b);
            break;
        }
        case 35:
            str.reverse();
            m.reverseRange(0, m.length());
            break;
        case 36:
            str.to_lower();
            m.toLower();
            break;
        case 37:
            str.to_upper();
            m.toUpper();
            break;
        case 38: {
            const std::uint32_t pos = args.position(s);
            const std::uint32_t count = in.flag() ? in.u32() : in.below(6);
            str.erase(pos, count);
            m.erase(pos, count);
            break;
        }
        case 39: {
            const Arguments::Text a = args.text(true);
            const bool insensitive = in.flag();
            if (a.ptr) m.terminate();  // a null string is refused before anything is stored
            if (insensitive) {
                EXPECT_RESULT(str.case_insensitive_compare(a.ptr), a.ptr ? m.caseInsensitiveCompare(a.value) : 1);
            } else {
                EXPECT_RESULT(str.compare(a.ptr), a.ptr ? m.compare(a.value) : 1);
            }
            break;
        }
        case 40: {
            const bool insensitive = in.flag();
            other.model.terminate();
            m.terminate();
            const std::string text = other.model.zeroTerminatedText();
            if (insensitive) {
                EXPECT_RESULT(str.case_insensitive_compare(*other.str), m.caseInsensitiveCompare(text));
            } else {
                EXPECT_RESULT(str.compare(*other.str), m.compare(text));
            }
            break;
        }
        case 41: {
            const char c = someChar(in);
            EXPECT_RESULT(str.find(c), m.find(c));
            break;
        }
        case 42: {
            const Arguments::Text a = args.text(false);
            EXPECT_RESULT(str.find(a.ptr), m.find(a.value));
            break;
        }
        case 43: {  // the set searches; the terminator restored first, as a host must
            str.c_str();
            m.terminate();
            const std::uint32_t pos = args.position(s);
            const Arguments::Text set = args.set(pos < m.length());
            switch (in.u8() % 4) {
                case 0: EXPECT_RESULT(str.find_first_of(set.ptr, pos), m.findFirstOf(set.value, pos)); break;
                case 1: EXPECT_RESULT(str.find_last_of(set.ptr, pos), m.findLastOf(set.value, pos)); break;
                case 2: EXPECT_RESULT(str.find_first_not_of(set.ptr, pos), m.findFirstNotOf(set.value, pos)); break;
                default: EXPECT_RESULT(str.find_last_not_of(set.ptr, pos), m.findLastNotOf(set.value, pos)); break;
            }
            break;
        }
        case 44:
        case 45: {  // the bulk erases
            str.c_str();
            m.terminate();
            const Arguments::Text set = args.set(m.length() != 0, &s);
            if (op == 44) {
                str.erase_all_of(set.ptr);
                m.eraseAllOf(set.value);
            } else {
                str.erase_all_not_of(set.ptr);
                m.eraseAllNotOf(set.value);
            }
            break;
        }
    }
    trace(strings, op, t, u);
    expectSame(strings, op);
}

}  // namespace
}  // namespace gcfuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace gcfuzz;
    GCFUZZ_CHECK(XKFixedStringBase::npos == 0xFFFFFFFFu, "npos is 0x%08X", XKFixedStringBase::npos);
    GCFUZZ_CHECK(std::strcmp(XKFixedStringBase::hexdigits, "0123456789ABCDEF") == 0, "hexdigits differ");
    FuzzInput in(data, size);
    Strings strings(in);
    expectSame(strings, -1);
    for (int i = 0; i < kMaxOperations && !in.empty(); ++i) runOperation(in, strings);
    return 0;
}
