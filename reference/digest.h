// A 64-bit FNV-1a hash over 32-bit words taken as four little-endian bytes:
// the same value on every platform for the same words.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace gatecomp::reference {

class Digest {
public:
    void add(std::uint32_t word) {
        for (int i = 0; i < 4; ++i) {
            hash_ ^= (word >> (8 * i)) & 0xFFu;
            hash_ *= 0x100000001B3ull;
        }
    }
    std::uint64_t value() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

inline std::string hex(std::uint64_t v) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

}  // namespace gatecomp::reference
