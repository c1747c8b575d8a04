// A host of the string class: compiled against the public headers only and
// linked with one release line 3 deliverable. It creates, copies and destroys
// strings in the ways a host does: XKFixedString<4> (the library's instance)
// and XKFixedString<16> (instantiated here, over the library's base) on the
// stack, inside records, in arrays and on the heap, and a string class of its
// own derived from XKFixedStringBase. The program links only if the
// deliverable exports every constructor and destructor form these need, the
// data members and the entry points by name; it passes only if each export is
// the member it names.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gatecomp/fixed_string.h"
#include "gatecomp/gatecomp.h"

namespace {

std::string text(const XKFixedStringBase& s) { return std::string(s.c_str(), s.size()); }

// A host record holding a library string: its constructors, assignment and
// destructor call those of XKFixedString<4> for the member.
struct Take {
    int number = 0;
    XKFixedString<4> tag;
};

// A host string over storage of its own: its constructor and destructor call
// the base-object forms of XKFixedStringBase's.
class HostLabel : public XKFixedStringBase {
public:
    explicit HostLabel(const char* s) : XKFixedStringBase(storage_, kCapacity) { assign(s); }

private:
    static constexpr uint32_t kCapacity = 8;
    char storage_[kCapacity + 1];
};

}  // namespace

TEST(StringHost, FourCharacterStringsOnTheStackInRecordsArraysAndTheHeap) {
    XKFixedString<4> a;
    EXPECT_TRUE(a.empty());
    EXPECT_EQ(a.capacity(), 4u);
    a = "hello";
    XKFixedString<4> b(a);
    EXPECT_EQ(text(b), "hell");
    b = "ab";
    a = b;
    EXPECT_EQ(text(a), "ab");

    Take take;
    take.number = 7;
    take.tag = "riff";
    Take copy(take);
    Take assigned;
    assigned = take;
    take.tag = "x";
    EXPECT_EQ(text(copy.tag), "riff");
    EXPECT_EQ(text(assigned.tag), "riff");

    XKFixedString<4> row[3];
    for (XKFixedString<4>& s : row) s << 12345;
    EXPECT_EQ(text(row[2]), "2345");  // a number keeps its last digits

    auto heap = std::make_unique<XKFixedString<4>>(row[0]);
    heap->to_lower();
    *heap << 'x';
    EXPECT_EQ(text(*heap), "2345");
    heap.reset();
}

TEST(StringHost, SixteenCharacterStringsAreBuiltOnTheLibrarysBase) {
    XKFixedString<16> a;
    EXPECT_EQ(a.capacity(), 16u);
    a = "gate and compressor";
    EXPECT_EQ(text(a), "gate and compres");
    XKFixedString<16> b(a);
    b.erase(4, 100);
    b << ' ' << -6 << "dB";
    EXPECT_EQ(text(b), "gate -6dB");
    a = b;
    EXPECT_EQ(a.compare(b), 0);

    auto heap = std::make_unique<XKFixedString<16>>(b);
    EXPECT_EQ(heap->find("-6"), 5u);
}

TEST(StringHost, CapacitiesMixThroughTheBase) {
    XKFixedString<16> wide;
    wide = "threshold";
    XKFixedString<4> narrow;
    narrow = wide;
    EXPECT_EQ(text(narrow), "thre");
    wide << narrow;
    EXPECT_EQ(text(wide), "thresholdthre");
    EXPECT_EQ(wide.case_insensitive_compare(narrow), 's');
    EXPECT_EQ(narrow.compare(wide), -1);

    HostLabel label("release");
    narrow = label;
    EXPECT_EQ(text(narrow), "rele");
    wide = label;
    wide.to_upper();
    EXPECT_EQ(text(wide), "RELEASE");
    EXPECT_EQ(label.find_last_of("e"), 6u);
}

TEST(StringHost, ReadsTheExportedData) {
    // Taking the addresses needs the data exports themselves, not values the
    // compiler folds in from the header.
    const uint32_t* npos = &XKFixedStringBase::npos;
    const char* digits = XKFixedStringBase::hexdigits;
    EXPECT_EQ(*npos, 0xFFFFFFFFu);
    EXPECT_STREQ(digits, "0123456789ABCDEF");

    XKFixedString<4> s;
    s = "ab";
    EXPECT_EQ(s.find('z'), *npos);
    const unsigned char byte = 0xC3;
    s.append_hex_binary(&byte, 1);
    EXPECT_EQ(text(s), std::string("ab") + digits[0xC] + digits[0x3]);
}

TEST(StringHost, CallsTheEntryPointsByName) {
    // No frames: each call only reports the frame count.
    float sample = 0.5f;
    const ChannelBuffer channel = {&sample, 1, SAMPLE_FORMAT_FLOAT32, 0, 0};
    const float curve[2] = {1.0f, 1.0f};
    const float* curvePointer = curve;
    GateCompParams params = {};
    params.curveSize = 1;
    GateCompState state = {};
    for (GateCompProcessFn entry : {&GuitarGateCompMproc, &GuitarGateCompSproc}) {
        int32_t framesOut = -1;
        entry(&channel, 1, 0, &channel, 1, &framesOut, &params, &state, &curvePointer);
        EXPECT_EQ(framesOut, 0);
        EXPECT_EQ(sample, 0.5f);
    }
}
