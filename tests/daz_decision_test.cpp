// The DAZ probe's decision from the MXCSR_MASK word, for masks this processor
// may not have.
#include <gtest/gtest.h>

#include "dsp/daz_probe.h"
#include "fp_control.h"

namespace {

TEST(DazProbe, OnlyMaskBit6AllowsDaz) {
    struct Case {
        std::uint32_t mask;
        bool supported;
    };
    const Case cases[] = {
        {0x00000000, false},  // processors that leave the mask at zero
        {0x0000FFBF, false},  // every bit but 6
        {0x0000FFFF, true},
        {0x00000040, true},
        {0xFFFFFFBF, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gatecomp::dsp::dazSupportedByMask(c.mask), c.supported) << std::hex << c.mask;
    }
}

TEST(DazProbe, ReadsTheMaskOfThisProcessor) {
    EXPECT_EQ(gatecomp::dsp::probeDazSupportedHere(), (gctest::mxcsrMask() & 0x40) != 0);
}

}  // namespace
