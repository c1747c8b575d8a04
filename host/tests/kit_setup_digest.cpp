// Prints one digest (FNV-1a, 64 bits) of the parameter blocks and gain curves
// that the host kit makes from a grid of settings, so that the kits of two
// platforms can be compared bit for bit: the same settings must give a host
// on Windows the same parameters as on Linux.
#include <cstdint>
#include <cstdio>

#include "gatecomp/host_kit.h"

namespace kit = gatecomp::kit;

namespace {

class Digest {
public:
    void add(const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash_ ^= bytes[i];
            hash_ *= 1099511628211ull;
        }
    }
    unsigned long long value() const { return hash_; }

private:
    std::uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace

int main() {
    Digest digest;
    int setups = 0;
    for (double rate : {44100.0, 48000.0, 96000.0}) {
        for (double thresholdDb : {-40.0, -18.0, -6.0}) {
            for (double ratio : {1.0, 1.5, 4.0, 20.0}) {
                for (double kneeDb : {0.0, 6.0, 12.0}) {
                    kit::Settings s;
                    s.sampleRate = rate;
                    s.compThresholdDb = thresholdDb;
                    s.compRatio = ratio;
                    s.compKneeDb = kneeDb;
                    s.compAttackMs = kneeDb == 0.0 ? kit::kShortestMs : kneeDb / 2;  // at once, 3 and 6 ms
                    s.detectorReleaseMs = 20.0 + thresholdDb / -2;
                    s.gateThresholdDb = thresholdDb - 30;
                    s.curveSize = ratio == 1.0 ? 64 : 4096;
                    const kit::Setup setup = kit::makeSetup(s);
                    digest.add(&setup.params, sizeof setup.params);
                    digest.add(setup.curve.data(), setup.curve.size() * sizeof(float));
                    ++setups;
                }
            }
        }
    }
    std::printf("%d setups, digest %016llx\n", setups, digest.value());
    return 0;
}
