// One benchmark case: which subject, one channel or a linked pair, which
// sample format, how many frames per call, which signal. Its benchmark name
// is "subject/mono|stereo/f32|i16/block/signal".
#pragma once

#include <string>
#include <vector>

namespace gcbench {

struct Case {
    std::string subject;
    int channels;  // 1 or 2
    bool int16;
    int block;
    std::string signal;

    std::string name() const;
    // The inverse of name(); false for a name of another shape.
    static bool parse(const std::string& name, Case& out);
};

inline const std::vector<int> kBlockSizes{32, 256, 4096};

}  // namespace gcbench
