// Turns a fuzzer's byte string into the values of one test case. Every read
// is defined for every input: once the bytes run out, reads return zero, so a
// short input is simply a case with default values.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace gcfuzz {

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ >= size_; }

    std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }
    // Little-endian; each byte is read in its own statement, so that every
    // compiler decodes an input alike.
    std::uint16_t u16() {
        const unsigned low = u8();
        return static_cast<std::uint16_t>(low | unsigned{u8()} << 8);
    }
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        return low | std::uint32_t{u16()} << 16;
    }
    std::uint64_t u64() {
        const std::uint64_t low = u32();
        return low | std::uint64_t{u32()} << 32;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    bool flag() { return (u8() & 1) != 0; }

    // A value in [0, count); count must be at least 1.
    std::uint32_t below(std::uint32_t count) { return count <= 256 ? u8() % count : u32() % count; }

    // A value in [lo, hi].
    std::int32_t inRange(std::int32_t lo, std::int32_t hi) {
        const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(hi) - lo) + 1u;
        return static_cast<std::int32_t>(static_cast<std::int64_t>(lo) + (span == 0 ? u32() : below(span)));
    }

    template <class T>
    T pick(std::initializer_list<T> choices) {
        return choices.begin()[below(static_cast<std::uint32_t>(choices.size()))];
    }

    // Mostly values that sit on the edges of the processing (0, 1, tiny,
    // huge, NaN, infinities, denormals, smoothing coefficients), otherwise any
    // bit pattern.
    float floatValue() {
        switch (u8() % 4) {
            case 0: return std::bit_cast<float>(u32());
            case 1: return static_cast<float>(static_cast<std::int16_t>(u16())) / 16384.0f;
            default:
                return pick<float>({0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 0.25f, 2.0f, 0.9995f, 0.99f, 1e-30f,
                                    2.5e-30f, 1e-7f, 1e-38f, std::bit_cast<float>(0x000116C2u), -0.999f, -1.5f,
                                    3.0e38f, std::bit_cast<float>(0x7F800000u), std::bit_cast<float>(0xFF800000u),
                                    std::bit_cast<float>(0x7FC00000u), std::bit_cast<float>(0xFFC00001u),
                                    std::bit_cast<float>(0x7F800001u)});
        }
    }

    // `count` bytes; missing ones are zero.
    std::vector<std::uint8_t> bytes(std::size_t count) {
        std::vector<std::uint8_t> out(count, 0);
        const std::size_t have = at_ < size_ ? (size_ - at_ < count ? size_ - at_ : count) : 0;
        if (have != 0) std::memcpy(out.data(), data_ + at_, have);
        at_ += have;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace gcfuzz
