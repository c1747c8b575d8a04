// Host-side tests of the fixed-capacity string exported by the release line 3
// deliverables: built against the public header only and linked against a
// library that carries the class.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "gatecomp/fixed_string.h"

using namespace std::literals;

namespace {

using Op = void (*)(XKFixedStringBase&);

// The counted text, inner 0 characters included.
std::string text(const XKFixedStringBase& s) { return std::string(s.c_str(), s.size()); }

// Puts bytes (inner 0 characters included) into s as its text.
void fill(XKFixedStringBase& s, std::string_view bytes) {
    // The explicit count is what keeps inner 0 characters; the form without a count would end at
    // the first one.
    s.assign(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Overwrites the terminator with a marker, to see whether an operation
// stores one.
void markTerminator(XKFixedStringBase& s) { s.peek()[s.size()] = 'Z'; }

// A string whose buffer is null, as a host might hand over an unset one.
struct NullBufferString : XKFixedStringBase {
    // Gives the base constructor real storage to work on. The pointers are cleared only after it
    // has returned, so the object is built normally and becomes unset afterwards.
    char spare[1];
    NullBufferString() : XKFixedStringBase(spare, 0) {
        buffer = nullptr;
        text_end = nullptr;
    }
};

}  // namespace

// --- appending at the capacity -------------------------------------------------

struct AppendCase {
    const char* name;
    // The text before op runs. It is a view, like expected, because a text such as "ab\0" would
    // lose its last character as a C string.
    std::string_view start;
    Op op;
    std::string_view expected;  // in an XKFixedString<4>
};

// Text keeps its first characters that fit, while integers keep their last digits: after "ab" two
// places are left, so "xyz" adds "xy" but 1234 adds "34". A minus sign takes its place before the
// digits do, so -1234 adds "-4", and -12345 in an empty string gives "-345". Floating-point
// numbers are cut like text, 3.14 to "3.". Hex output begins with the last byte of the data, so
// {1, 2, 3} adds "03".
const AppendCase kAppendCases[] = {
    {"append(char, count)", "ab", [](XKFixedStringBase& s) { s.append('x', 5); }, "abxx"},
    {"append(const char*)", "ab", [](XKFixedStringBase& s) { s.append("xyz"); }, "abxy"},
    {"append(first, last)", "ab", [](XKFixedStringBase& s) { static const char r[] = "xyz"; s.append(r, r + 3); }, "abxy"},
    {"append(s, count) with inner 0", "ab", [](XKFixedStringBase& s) { s.append("x\0z", 3); }, "abx\0"sv},
    {"<< char", "ab", [](XKFixedStringBase& s) { s << 'x'; }, "abx"},
    {"<< char 0", "ab", [](XKFixedStringBase& s) { s << '\0'; }, "ab\0"sv},
    {"<< const char*", "ab", [](XKFixedStringBase& s) { s << "xyz"; }, "abxy"},
    {"<< fixed string", "ab", [](XKFixedStringBase& s) { XKFixedString<8> o; o = "xyz"; s << o; }, "abxy"},
    {"<< bool", "", [](XKFixedStringBase& s) { s << false; }, "fals"},
    {"<< short", "ab", [](XKFixedStringBase& s) { s << static_cast<short>(-32768); }, "ab-8"},
    {"<< int", "", [](XKFixedStringBase& s) { s << 123456; }, "3456"},
    {"<< negative int", "", [](XKFixedStringBase& s) { s << -12345; }, "-345"},
    {"<< unsigned int", "ab", [](XKFixedStringBase& s) { s << 4294967295u; }, "ab95"},
    {"<< long", "ab", [](XKFixedStringBase& s) { s << -1234L; }, "ab-4"},
    {"<< unsigned long", "ab", [](XKFixedStringBase& s) { s << 1234UL; }, "ab34"},
    {"<< long long", "ab", [](XKFixedStringBase& s) { s << LLONG_MIN; }, "ab-8"},
    {"<< unsigned long long", "ab", [](XKFixedStringBase& s) { s << ULLONG_MAX; }, "ab15"},
    {"<< float", "", [](XKFixedStringBase& s) { s << 1.5f; }, "1.50"},
    {"<< double", "ab", [](XKFixedStringBase& s) { s << -0.25; }, "ab-0"},
    {"append_uint", "ab", [](XKFixedStringBase& s) { s.append_uint(0x12345, 16); }, "ab45"},
    {"append_double_with_precision", "ab", [](XKFixedStringBase& s) { s.append_double_with_precision(3.14159, 2); }, "ab3."},
    {"append_hex_binary", "ab", [](XKFixedStringBase& s) { static const unsigned char d[] = {1, 2, 3}; s.append_hex_binary(d, 3); }, "ab03"},
};

TEST(FixedStringAppend, KeepsWhatFitsAtTheCapacity) {
    for (const AppendCase& c : kAppendCases) {
        SCOPED_TRACE(c.name);
        XKFixedString<4> s;
        fill(s, c.start);
        c.op(s);
        EXPECT_EQ(text(s), c.expected);
        EXPECT_EQ(s.peek()[s.size()], '\0');
    }
}

TEST(FixedStringAppend, FullStringKeepsTextAndGetsItsTerminatorBack) {
    // The same operations run again, but start and expected are not used here: with no room left,
    // the one right outcome for each of them is the unchanged "abcd".
    for (const AppendCase& c : kAppendCases) {
        SCOPED_TRACE(c.name);
        XKFixedString<4> s;
        s = "abcd";
        markTerminator(s);
        c.op(s);
        EXPECT_EQ(text(s), "abcd");
        EXPECT_EQ(s.peek()[4], '\0');
    }
}

TEST(FixedStringAppend, AssignmentsTruncateAtTheCapacity) {
    // The fixed-string source has a capacity of 8 and so holds all of "hello"; the cut to "hell"
    // can only come from the destination. The previous text "xy" must be gone, as these replace
    // and do not append.
    const std::pair<const char*, Op> cases[] = {
        {"operator=(const char*)", [](XKFixedStringBase& s) { s = "hello"; }},
        {"assign(const char*)", [](XKFixedStringBase& s) { s.assign("hello"); }},
        {"assign(s, count)", [](XKFixedStringBase& s) { s.assign("hello", 5); }},
        {"operator=(fixed string)", [](XKFixedStringBase& s) { XKFixedString<8> o; o = "hello"; s = o; }},
    };
    for (const auto& [name, op] : cases) {
        SCOPED_TRACE(name);
        XKFixedString<4> s;
        s = "xy";
        op(s);
        EXPECT_EQ(text(s), "hell");
        EXPECT_EQ(s.size(), 4u);
    }
}

TEST(FixedStringAppend, CapacityZeroStaysEmpty) {
    // The storage has room for the terminator alone, so text, single characters, numbers and
    // repeated characters must all be dropped without moving the length.
    XKFixedString<0> s;
    s.append("abc");
    s << 'x' << 123 << true << 1.5;
    s.append('x', 3);
    s.assign("abc");
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.size(), 0u);
    // An index is limited to the capacity, here 0, so both reads reach the same single byte, the
    // terminator.
    EXPECT_EQ(s[0], '\0');
    EXPECT_EQ(s[100], '\0');
}

// Members that must leave the string alone, terminator included.
TEST(FixedStringAppend, NothingIsStoredWhenThereIsNothingToDo) {
    // The string has six places free, so lack of room is not what stops these operations: the
    // source is null or the string itself, the count is zero, the position is already at the end,
    // or the set matches nothing to remove.
    const std::pair<const char*, Op> cases[] = {
        {"append(nullptr)", [](XKFixedStringBase& s) { s.append(static_cast<const char*>(nullptr)); }},
        {"<< nullptr", [](XKFixedStringBase& s) { s << static_cast<const char*>(nullptr); }},
        {"append_hex_binary count 0", [](XKFixedStringBase& s) { s.append_hex_binary(nullptr, 0); }},
        {"self-assignment", [](XKFixedStringBase& s) { XKFixedStringBase& self = s; s = self; }},
        {"erase at the length", [](XKFixedStringBase& s) { s.erase(2, 1); }},
        {"erase of 0 characters", [](XKFixedStringBase& s) { s.erase(0, 0); }},
        {"erase_all_of without members", [](XKFixedStringBase& s) { s.erase_all_of("xy"); }},
        {"erase_all_not_of without non-members", [](XKFixedStringBase& s) { s.erase_all_not_of("ab"); }},
    };
    for (const auto& [name, op] : cases) {
        SCOPED_TRACE(name);
        XKFixedString<8> s;
        s = "ab";
        markTerminator(s);
        op(s);
        // Size and raw byte are read instead of text(), because c_str() stores the terminator
        // again and would wipe out the marker this test looks for.
        EXPECT_EQ(s.size(), 2u);
        EXPECT_EQ(s.peek()[2], 'Z');
    }
}

TEST(FixedStringAppend, NullStringAssignsEmpty) {
    XKFixedString<8> a, b;
    a = "abc";
    b = "abc";
    // Assigning null empties the string, whereas appending null leaves the text as it was.
    a = static_cast<const char*>(nullptr);
    b.assign(nullptr);
    EXPECT_EQ(text(a), "");
    EXPECT_EQ(text(b), "");
}

// A source inside the string's own buffer is read as it was before the call.
TEST(FixedStringAppend, SourceInOwnBufferActsAsACopy) {
    struct Case {
        const char* name;
        Op op;
        std::string_view expected;  // from "abcde" in an XKFixedString<8>
    };
    // An append overwrites the terminator at which its source ends, so a loop that copies until it
    // reads 0 would run on into what it has just written. Appending c_str() + 3 must add "de" once
    // and give "abcdede", short of the capacity. Appending the whole text is cut at 8 characters:
    // "abcde" and then "abc". Assigning from c_str() + 2 moves characters toward the front within
    // the same bytes.
    const Case cases[] = {
        {"append(c_str())", [](XKFixedStringBase& s) { s.append(s.c_str()); }, "abcdeabc"},
        {"append(c_str() + 3)", [](XKFixedStringBase& s) { s.append(s.c_str() + 3); }, "abcdede"},
        {"<< itself", [](XKFixedStringBase& s) { s << s; }, "abcdeabc"},
        {"append(first, last)", [](XKFixedStringBase& s) { s.append(s.peek() + 1, s.peek() + 3); }, "abcdebc"},
        {"append(c_str(), size())", [](XKFixedStringBase& s) { s.append(s.c_str(), s.size()); }, "abcdeabc"},
        {"assign(c_str())", [](XKFixedStringBase& s) { s.assign(s.c_str()); }, "abcde"},
        {"operator=(c_str())", [](XKFixedStringBase& s) { s = s.c_str(); }, "abcde"},
        {"assign(c_str() + 2)", [](XKFixedStringBase& s) { s.assign(s.c_str() + 2); }, "cde"},
        {"assign(c_str(), 3)", [](XKFixedStringBase& s) { s.assign(s.c_str(), 3); }, "abc"},
        {"assign(c_str() + 1, 3)", [](XKFixedStringBase& s) { s.assign(s.c_str() + 1, 3); }, "bcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XKFixedString<8> s;
        s = "abcde";
        c.op(s);
        EXPECT_EQ(text(s), c.expected);
    }
}

// --- storage, element access and editing ------------------------------------------

TEST(FixedStringStorage, LayoutIsPointerCapacityPointerThenStorage) {
    // Host and library each compile against this layout, so it must not shift. Three pointer sizes
    // leave no place for a virtual table pointer, and alignment gives the capacity as much room as
    // a pointer even where it is narrower.
    EXPECT_EQ(sizeof(XKFixedStringBase), 3 * sizeof(void*));
    XKFixedString<4> s;
    // The derived class holds the characters right behind the base, so the buffer pointer has to
    // point into the object itself, at that offset.
    EXPECT_EQ(s.peek(), reinterpret_cast<char*>(&s) + sizeof(XKFixedStringBase));
    EXPECT_EQ(s.capacity(), 4u);
    EXPECT_EQ(s.max_size(), 4u);
}

TEST(FixedStringStorage, IndexIsClampedToTheCapacity) {
    XKFixedString<4> s;
    s = "ab";
    // The limit is the capacity and not the length: with "ab" stored, index 4 is still reached as
    // it stands, and 100 becomes 4, the last byte of the storage.
    EXPECT_EQ(&s[100], s.peek() + 4);
    EXPECT_EQ(&s[4], s.peek() + 4);
    EXPECT_EQ(&s[2], s.peek() + 2);
    s[1] = 'X';
    EXPECT_EQ(text(s), "aX");
    const XKFixedStringBase& cs = s;
    EXPECT_EQ(cs[2], '\0');
    // A byte other than 0 in the last place proves that the const form reads the element at the
    // limited index, and does not answer with a fixed 0.
    s.peek()[4] = 'q';
    EXPECT_EQ(cs[1000], 'q');
}

TEST(FixedStringStorage, ResizeClampsAndKeepsTheBufferBytes) {
    XKFixedString<5> s;
    s = "abc";
    // Shrinking to 2 stores a terminator over the 'c'. Growing back to 3 fills nothing in, so that
    // 0 becomes the third character of the text. The return value is the new length.
    EXPECT_EQ(s.resize(2), 2u);
    EXPECT_EQ(s.resize(3), 3u);
    EXPECT_EQ(text(s), "ab\0"sv);

    XKFixedString<4> t;
    // A request beyond the capacity is cut to it, and the returned length is how a caller learns
    // that. The characters gained this way were never written, so only length and terminator are
    // checked.
    EXPECT_EQ(t.resize(10), 4u);
    EXPECT_EQ(t.size(), 4u);
    EXPECT_EQ(t.peek()[4], '\0');
}

TEST(FixedStringStorage, CStrRestoresAnOverwrittenTerminator) {
    XKFixedString<8> s;
    s = "ab";
    // Writing through the index does not change the length, so the text remains two characters
    // long although no 0 follows it. c_str() stores the 0 again at the counted end.
    s[2] = 'x';
    EXPECT_STREQ(s.c_str(), "ab");
    EXPECT_EQ(s.size(), 2u);
}

TEST(FixedStringStorage, InnerZeroIsTextButEndsZeroTerminatedReads) {
    XKFixedString<8> s;
    s.append("ab\0cd", 5);
    EXPECT_EQ(s.size(), 5u);
    EXPECT_STREQ(s.c_str(), "ab");

    // Assignment, << and the copy constructor read their source as a C string, up to its first 0,
    // so only "ab" of the five characters arrives. To carry an inner 0 across, use a form that
    // takes a count.
    XKFixedString<8> assigned;
    assigned = s;
    EXPECT_EQ(text(assigned), "ab");

    XKFixedString<8> inserted;
    inserted = "x";
    inserted << s;
    EXPECT_EQ(text(inserted), "xab");

    XKFixedString<8> copied(s);
    EXPECT_EQ(text(copied), "ab");

    XKFixedString<4> zero;
    // A single character is taken as it is, even 0, so the length becomes 1. An empty C string
    // would make it 0.
    zero = '\0';
    EXPECT_EQ(zero.size(), 1u);
}

TEST(FixedStringStorage, CopyConstructorTerminatesItsSource) {
    XKFixedString<4> src;
    src = "ab";
    // Leaves the source without a 0 after its text. The copy constructor reads up to a 0, so it
    // must first store one at the source's length: copying writes to the object it copies from,
    // which is why src is inspected afterwards.
    src[2] = 'x';
    XKFixedString<4> copy(src);
    EXPECT_EQ(text(copy), "ab");
    EXPECT_EQ(src.peek()[2], '\0');
}

TEST(FixedStringStorage, CopyAssignmentCopiesTheWholeStorage) {
    XKFixedString<4> src;
    src = "abcd";
    src.resize(1);  // storage now "a", 0, 'c', 'd', 0
    XKFixedString<4> dst;
    dst = "wxyz";
    dst = src;
    EXPECT_EQ(text(dst), "a");
    // The bytes behind the terminator come along as well. Copying only the text "a" would have
    // left the destination's own 'y' and 'z' here.
    EXPECT_EQ(dst.peek()[2], 'c');
    EXPECT_EQ(dst.peek()[3], 'd');

    // Assigning a string to itself must leave the whole storage as it is, including the bytes
    // behind the terminator.
    XKFixedString<4>& self = dst;
    dst = self;
    EXPECT_EQ(text(dst), "a");
    EXPECT_EQ(dst.peek()[3], 'd');
}

TEST(FixedStringEdit, Erase) {
    struct Case {
        uint32_t pos, count;
        const char* expected;
    };
    // A count that reaches past the end is cut to the rest of the text, so {1, 100} leaves "a". A
    // position at or past the length changes nothing, even npos with a count of npos, whose sum
    // does not fit in 32 bits.
    const Case cases[] = {
        {1, 100, "a"}, {1, 2, "ad"}, {0, 4, ""}, {3, 1, "abc"}, {0, 1, "bcd"},
        {4, 1, "abcd"}, {0, 0, "abcd"}, {XKFixedStringBase::npos, XKFixedStringBase::npos, "abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pos) + "," + std::to_string(c.count));
        XKFixedString<4> s;
        s = "abcd";
        s.erase(c.pos, c.count);
        EXPECT_EQ(text(s), c.expected);
    }
}

TEST(FixedStringEdit, Reverse) {
    // An odd length has a middle character that stays in place and an even one has none. One
    // character or none leaves nothing to swap.
    const std::pair<const char*, const char*> cases[] = {{"abc", "cba"}, {"abcd", "dcba"}, {"a", "a"}, {"", ""}};
    for (const auto& [in, out] : cases) {
        XKFixedString<8> s;
        s = in;
        s.reverse();
        EXPECT_EQ(text(s), out) << in;
    }

    // The range form works on any storage.
    char outside[] = "12345";
    // The string only lends its member function and its own text plays no part. The end pointer is
    // exclusive: from + 1 to + 4 covers "234", which becomes "432" while the outer digits stay.
    XKFixedString<4> s;
    s.reverse(outside + 1, outside + 4);
    EXPECT_STREQ(outside, "14325");
}

TEST(FixedStringEdit, CaseChangesOnlyAsciiLetters) {
    XKFixedString<8> s;
    // 'a' and 'z' are the two ends of the range that changes. The hyphen and the bracket are no
    // letters. 0xE9 and 0xC9 are a lower- and upper-case pair in Latin-1, so a conversion that
    // followed such a locale could alter them.
    s = "a-z\xE9[";
    s.to_upper();
    EXPECT_EQ(text(s), "A-Z\xE9[");
    s = "A-Z\xC9`";
    s.to_lower();
    EXPECT_EQ(text(s), "a-z\xC9`");
}

// --- number formatting ------------------------------------------------------------

TEST(FixedStringFormat, Numbers) {
    // The width of long differs between platforms, 4 bytes on some and 8 on others, so the
    // expected text for its limits is chosen to match.
    const bool wideLong = sizeof(long) == 8;
    // Floating-point text ends after 31 characters however large the precision: "1." and 29 zeros
    // make 31.
    const std::string thirtyOneOfOne = "1." + std::string(29, '0');
    struct Case {
        const char* name;
        Op op;
        std::string expected;
    };
    // The minimum values matter because negating them in their own type overflows. A double is
    // written with ten decimals and a float with five; 1e20 would need 21 digits, the point and
    // ten decimals, 32 characters, so it loses its last decimal. A negative precision falls back
    // to six decimals, as in printf. Hex output gives two digits a byte, last byte first, so
    // {0x01, 0xAB} reads "AB01" and zero bytes are not dropped.
    const Case cases[] = {
        {"short min", [](XKFixedStringBase& s) { s << static_cast<short>(-32768); }, "-32768"},
        {"short 0", [](XKFixedStringBase& s) { s << static_cast<short>(0); }, "0"},
        {"int min", [](XKFixedStringBase& s) { s << INT_MIN; }, "-2147483648"},
        {"int 0", [](XKFixedStringBase& s) { s << 0; }, "0"},
        {"unsigned max", [](XKFixedStringBase& s) { s << UINT_MAX; }, "4294967295"},
        {"long min", [](XKFixedStringBase& s) { s << LONG_MIN; }, wideLong ? "-9223372036854775808" : "-2147483648"},
        {"long max", [](XKFixedStringBase& s) { s << LONG_MAX; }, wideLong ? "9223372036854775807" : "2147483647"},
        {"long 0", [](XKFixedStringBase& s) { s << 0L; }, "0"},
        {"unsigned long max", [](XKFixedStringBase& s) { s << ULONG_MAX; }, wideLong ? "18446744073709551615" : "4294967295"},
        {"long long min", [](XKFixedStringBase& s) { s << LLONG_MIN; }, "-9223372036854775808"},
        {"long long max", [](XKFixedStringBase& s) { s << LLONG_MAX; }, "9223372036854775807"},
        {"unsigned long long max", [](XKFixedStringBase& s) { s << ULLONG_MAX; }, "18446744073709551615"},
        {"unsigned long long 0", [](XKFixedStringBase& s) { s << 0ULL; }, "0"},
        {"bool", [](XKFixedStringBase& s) { s << true << false; }, "truefalse"},
        {"chain", [](XKFixedStringBase& s) { s << "n=" << 5 << ',' << -3L; }, "n=5,-3"},
        {"double", [](XKFixedStringBase& s) { s << 1.5; }, "1.5000000000"},
        {"negative double", [](XKFixedStringBase& s) { s << -0.25; }, "-0.2500000000"},
        {"float", [](XKFixedStringBase& s) { s << 1.5f; }, "1.50000"},
        {"1e20 cut to 31", [](XKFixedStringBase& s) { s << 1e20; }, "100000000000000000000.000000000"},
        {"precision 2", [](XKFixedStringBase& s) { s.append_double_with_precision(3.14159, 2); }, "3.14"},
        {"precision 0", [](XKFixedStringBase& s) { s.append_double_with_precision(1.25, 0); }, "1"},
        {"precision -1", [](XKFixedStringBase& s) { s.append_double_with_precision(2.5, -1); }, "2.500000"},
        {"precision INT_MIN", [](XKFixedStringBase& s) { s.append_double_with_precision(2.5, INT_MIN); }, "2.500000"},
        {"precision 1e6", [](XKFixedStringBase& s) { s.append_double_with_precision(1.0, 1000000); }, thirtyOneOfOne},
        {"precision INT_MAX", [](XKFixedStringBase& s) { s.append_double_with_precision(1.0, INT_MAX); }, thirtyOneOfOne},
        {"uint base 16", [](XKFixedStringBase& s) { s.append_uint(255, 16); }, "FF"},
        {"uint base 2", [](XKFixedStringBase& s) { s.append_uint(5, 2); }, "101"},
        {"uint base 36", [](XKFixedStringBase& s) { s.append_uint(35, 36); }, "Z"},
        {"uint 0", [](XKFixedStringBase& s) { s.append_uint(0, 7); }, "0"},
        {"uint max base 2", [](XKFixedStringBase& s) { s.append_uint(ULLONG_MAX, 2); }, std::string(64, '1')},
        {"uint max base 36", [](XKFixedStringBase& s) { s.append_uint(ULLONG_MAX, 36); }, "3W5E11264SGSF"},
        {"hex two bytes", [](XKFixedStringBase& s) { static const unsigned char d[] = {0x01, 0xAB}; s.append_hex_binary(d, 2); }, "AB01"},
        {"hex one byte", [](XKFixedStringBase& s) { static const unsigned char d[] = {0x0F}; s.append_hex_binary(d, 1); }, "0F"},
        {"hex leading zero byte", [](XKFixedStringBase& s) { static const unsigned char d[] = {0x10, 0x00}; s.append_hex_binary(d, 2); }, "0010"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Large enough for the longest case, the 64 binary digits of the largest unsigned long
        // long, so nothing here is cut by the capacity.
        XKFixedString<64> s;
        c.op(s);
        EXPECT_EQ(text(s), c.expected);
    }
}

TEST(FixedStringFormat, BaseOutsideTwoToThirtySixAppendsNothing) {
    // Digits and letters together give 36 symbols, so 37 has none for its last digit. Dividing by
    // base 0 is undefined, and base 1 would never make the value smaller. The limits of int stand
    // for values far outside the range.
    for (int base : {0, 1, -1, -16, 37, INT_MIN, INT_MAX}) {
        // Zero is among the values because in a valid base it still writes one digit, "0"; with a
        // bad base even that must not appear.
        for (unsigned long long value : {0ULL, 12345ULL, ULLONG_MAX}) {
            SCOPED_TRACE(std::to_string(base) + " " + std::to_string(value));
            XKFixedString<8> s;
            s = "ab";
            markTerminator(s);
            s.append_uint(value, base);
            EXPECT_EQ(text(s), "ab");
            EXPECT_EQ(s.peek()[2], '\0');
        }
    }
}

TEST(FixedStringFormat, ExportedData) {
    // The largest 32-bit value cannot be mistaken for a position, since a position is always below
    // a length that is itself at most this value.
    EXPECT_EQ(XKFixedStringBase::npos, 0xFFFFFFFFu);
    EXPECT_STREQ(XKFixedStringBase::hexdigits, "0123456789ABCDEF");
}

// --- comparison ---------------------------------------------------------------------

TEST(FixedStringCompare, ByteOrderAndCaseFoldedOrder) {
    struct Case {
        const char* lhs;
        const char* rhs;
        // Reduced to -1, 0 or 1, however far apart the bytes are.
        int compare;
        // Not reduced to a sign: the difference of the first two characters that differ after
        // folding to lower case. A string that has ended counts as 0 there, so "ab" against "abc"
        // gives -'c'.
        int caseInsensitive;
    };
    // Bytes compare as unsigned, so 0xE9 ranks above 'z', where a signed char would put it below.
    // Folding goes to lower case: '_' against "A" is 0x5F - 0x61 = -2, and folding to upper case
    // would turn the sign around. 0xC9 and 0xE9 stay different, as only ASCII letters are folded.
    const Case cases[] = {
        {"abc", "abd", -1, -1},
        {"b", "a", 1, 1},
        {"", "a", -1, -'a'},
        {"ab", "abc", -1, -'c'},
        {"abc", "abc", 0, 0},
        {"\xE9", "z", 1, 0xE9 - 'z'},
        {"ABC", "abd", -1, -1},
        {"a", "C", 1, -2},
        // '_' lies between the upper- and lower-case letters.
        {"_", "A", 1, -2},
        {"Hello", "hELLO", -1, 0},
        {"\xC9", "\xE9", -1, 0xC9 - 0xE9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lhs) + " vs " + c.rhs);
        XKFixedString<8> lhs, rhs;
        lhs = c.lhs;
        rhs = c.rhs;
        // Each pair goes through the C string form and the fixed string form, which must agree.
        EXPECT_EQ(lhs.compare(c.rhs), c.compare);
        EXPECT_EQ(lhs.compare(rhs), c.compare);
        EXPECT_EQ(lhs.case_insensitive_compare(c.rhs), c.caseInsensitive);
        EXPECT_EQ(lhs.case_insensitive_compare(rhs), c.caseInsensitive);
    }
}

TEST(FixedStringCompare, StopsAtInnerZeroAndRestoresTerminators) {
    XKFixedString<8> lhs, rhs;
    // Three characters are counted, but the comparison ends at the inner 0, so the string equals
    // "a".
    fill(lhs, "a\0b"sv);
    EXPECT_EQ(lhs.compare("a"), 0);
    EXPECT_EQ(lhs.case_insensitive_compare("A"), 0);

    lhs = "ab";
    rhs = "ab";
    // Different bytes are put over the two terminators. If either comparison read on past the
    // length, 'x' against 'y' would make equal texts differ.
    lhs[2] = 'x';
    rhs[2] = 'y';
    EXPECT_EQ(lhs.compare(rhs), 0);
    // The first comparison has stored both terminators again, so they must be overwritten once
    // more before the second one is tried.
    lhs[2] = 'x';
    rhs[2] = 'y';
    EXPECT_EQ(lhs.case_insensitive_compare(rhs), 0);
}

TEST(FixedStringCompare, NullOperandsCompareBelow) {
    XKFixedString<4> empty, a;
    a = "a";
    // Null ranks below even the empty string, so this gives 1 and not 0: a null pointer and "" are
    // not equal here.
    EXPECT_EQ(empty.compare(static_cast<const char*>(nullptr)), 1);
    EXPECT_EQ(a.compare(static_cast<const char*>(nullptr)), 1);
    EXPECT_EQ(empty.case_insensitive_compare(static_cast<const char*>(nullptr)), 1);

    // A fixed string whose buffer is null behaves like a null C string: it compares below, adds
    // nothing when appended, and empties the string it is assigned to.
    NullBufferString unset;
    EXPECT_EQ(a.compare(unset), 1);
    EXPECT_EQ(a.case_insensitive_compare(unset), 1);
    a << unset;
    EXPECT_EQ(text(a), "a");
    a = unset;
    EXPECT_EQ(text(a), "");
}

// --- search -------------------------------------------------------------------------

TEST(FixedStringSearch, Positions) {
    const uint32_t npos = XKFixedStringBase::npos;
    using Search = uint32_t (*)(const XKFixedStringBase&);
    struct Case {
        const char* name;
        // Stored with its count, so that a text such as "a\0b" reaches the search whole.
        std::string_view textBytes;
        Search search;
        // Counted from the start of the text, not from the position where the search began:
        // looking for "b" from 2 in "abcb" gives 3.
        uint32_t expected;
    };
    // Several rules differ from std::string. An empty substring is not found at all, and for the
    // backward searches pos is the lowest position looked at, not the highest: last_of "a" from 1
    // in "abca" gives 3. find() covers the counted text, past an inner 0, while first_of and
    // last_of stop there. The not_of search reports an inner 0 as a character outside the set.
    // With pos at or past the length the set is never read, so it may be null.
    const Case cases[] = {
        {"find char in empty", "", [](const XKFixedStringBase& s) { return s.find('a'); }, npos},
        {"find char", "abcb", [](const XKFixedStringBase& s) { return s.find('b'); }, 1},
        {"find char missing", "abc", [](const XKFixedStringBase& s) { return s.find('x'); }, npos},
        {"find char after inner 0", "a\0b"sv, [](const XKFixedStringBase& s) { return s.find('b'); }, 2},
        {"find char 0 in text", "a\0b"sv, [](const XKFixedStringBase& s) { return s.find('\0'); }, 1},
        {"find char 0 is not the terminator", "ab", [](const XKFixedStringBase& s) { return s.find('\0'); }, npos},
        {"find empty substring", "abc", [](const XKFixedStringBase& s) { return s.find(""); }, npos},
        {"find substring", "abcbc", [](const XKFixedStringBase& s) { return s.find("bc"); }, 1},
        {"find substring at the end", "abcd", [](const XKFixedStringBase& s) { return s.find("cd"); }, 2},
        {"find whole text", "abc", [](const XKFixedStringBase& s) { return s.find("abc"); }, 0},
        {"find longer substring", "abc", [](const XKFixedStringBase& s) { return s.find("abcd"); }, npos},
        {"find substring in empty", "", [](const XKFixedStringBase& s) { return s.find("a"); }, npos},
        {"find substring after inner 0", "a\0bc"sv, [](const XKFixedStringBase& s) { return s.find("bc"); }, 2},
        {"first_of", "abcb", [](const XKFixedStringBase& s) { return s.find_first_of("xb", 0); }, 1},
        {"first_of from pos", "abcb", [](const XKFixedStringBase& s) { return s.find_first_of("b", 2); }, 3},
        {"first_of empty set", "abc", [](const XKFixedStringBase& s) { return s.find_first_of("", 0); }, npos},
        {"first_of stops at inner 0", "a\0b"sv, [](const XKFixedStringBase& s) { return s.find_first_of("b", 0); }, npos},
        {"first_of pos at length never reads the set", "ab", [](const XKFixedStringBase& s) { return s.find_first_of(nullptr, 2); }, npos},
        {"last_of", "abcb", [](const XKFixedStringBase& s) { return s.find_last_of("b", 0); }, 3},
        {"last_of from 1", "abca", [](const XKFixedStringBase& s) { return s.find_last_of("a", 1); }, 3},
        {"last_of from the length", "abca", [](const XKFixedStringBase& s) { return s.find_last_of("a", 4); }, npos},
        {"last_of never looks before pos", "abca", [](const XKFixedStringBase& s) { return s.find_last_of("b", 2); }, npos},
        {"last_of only match at pos", "ab", [](const XKFixedStringBase& s) { return s.find_last_of("a", 0); }, 0},
        {"last_of last match at pos", "abca", [](const XKFixedStringBase& s) { return s.find_last_of("a", 3); }, 3},
        {"last_of stops at inner 0", "ab\0b"sv, [](const XKFixedStringBase& s) { return s.find_last_of("b"); }, 1},
        {"first_not_of all members", "   ", [](const XKFixedStringBase& s) { return s.find_first_not_of(" ", 0); }, npos},
        {"first_not_of", "  x", [](const XKFixedStringBase& s) { return s.find_first_not_of(" ", 0); }, 2},
        {"first_not_of empty set", "abc", [](const XKFixedStringBase& s) { return s.find_first_not_of("", 1); }, 1},
        {"first_not_of finds inner 0", "a\0b"sv, [](const XKFixedStringBase& s) { return s.find_first_not_of("ab", 0); }, 1},
        {"first_not_of pos past length never reads the set", "ab", [](const XKFixedStringBase& s) { return s.find_first_not_of(nullptr, 7); }, npos},
        {"last_not_of", "x  ", [](const XKFixedStringBase& s) { return s.find_last_not_of(" ", 0); }, 0},
        {"last_not_of inner", " x y ", [](const XKFixedStringBase& s) { return s.find_last_not_of(" ", 0); }, 3},
        {"last_not_of all members", "  ", [](const XKFixedStringBase& s) { return s.find_last_not_of(" "); }, npos},
        {"last_not_of last match at pos", "x x", [](const XKFixedStringBase& s) { return s.find_last_not_of(" ", 2); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XKFixedString<8> s;
        fill(s, c.textBytes);
        EXPECT_EQ(c.search(s), c.expected);
    }
}

// With the terminator written over, the searches still end at the length.
TEST(FixedStringSearch, SetSearchesEndAtTheLength) {
    XKFixedString<8> s;
    s = "aa";
    // Plants characters at positions 2 and 3, inside the storage but behind the length of 2. A
    // search that went by the terminator would run on and report 2 or 3 instead of npos.
    s.peek()[2] = 'b';
    s.peek()[3] = 'c';
    EXPECT_EQ(s.find_first_of("bc"), XKFixedStringBase::npos);
    EXPECT_EQ(s.find_last_of("bc"), XKFixedStringBase::npos);
    EXPECT_EQ(s.find_first_not_of("a"), XKFixedStringBase::npos);
    EXPECT_EQ(s.find_last_not_of("a"), XKFixedStringBase::npos);
    // Neither call may count the planted bytes as text: "bc" would match both, and 'c' lies
    // outside "ab". The length has to stay 2.
    s.erase_all_of("bc");
    EXPECT_EQ(s.size(), 2u);
    s.erase_all_not_of("ab");
    EXPECT_EQ(s.size(), 2u);
}

TEST(FixedStringSearch, BulkErase) {
    struct Case {
        const char* name;
        std::string_view start;
        Op op;
        std::string_view expected;
    };
    // erase_all_of looks no further than an inner 0 but keeps what follows: removing 'a' from
    // "ab\0ab" gives "b\0ab", with the second 'a' still there. erase_all_not_of treats the 0 as a
    // character outside the set, removes it and goes on, so "a\0b" becomes "ab". An empty set
    // therefore removes everything in the second form. On an empty string the set is not read, so
    // null is accepted.
    const Case cases[] = {
        {"all_of spaces", " a b ", [](XKFixedStringBase& s) { s.erase_all_of(" "); }, "ab"},
        {"all_of everything", "aaa", [](XKFixedStringBase& s) { s.erase_all_of("a"); }, ""},
        {"all_of keeps what follows inner 0", "a\0b"sv, [](XKFixedStringBase& s) { s.erase_all_of("b"); }, "a\0b"sv},
        {"all_of before inner 0 only", "ab\0ab"sv, [](XKFixedStringBase& s) { s.erase_all_of("a"); }, "b\0ab"sv},
        {"all_of on empty never reads the set", "", [](XKFixedStringBase& s) { s.erase_all_of(nullptr); }, ""},
        {"all_not_of digits", "a1b2", [](XKFixedStringBase& s) { s.erase_all_not_of("0123456789"); }, "12"},
        {"all_not_of empty set", "abc", [](XKFixedStringBase& s) { s.erase_all_not_of(""); }, ""},
        {"all_not_of removes inner 0", "a\0b"sv, [](XKFixedStringBase& s) { s.erase_all_not_of("ab"); }, "ab"},
        {"all_not_of on empty never reads the set", "", [](XKFixedStringBase& s) { s.erase_all_not_of(nullptr); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XKFixedString<8> s;
        fill(s, c.start);
        c.op(s);
        EXPECT_EQ(text(s), c.expected);
        EXPECT_EQ(s.peek()[s.size()], '\0');
    }
}
