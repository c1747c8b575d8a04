// The levels of the last few seconds, for the editor's scrolling history:
// a fixed ring of meter frames, filled on the editor's own thread from the
// meter values the plugin format delivers (never by the audio thread).
#pragma once

#include <array>
#include <cstddef>

namespace gatecomp::editor {

// One reading of the plugin's meters, in dB.
struct MeterFrame {
    float inputDb = -240.0f;     // detector input peak
    float envelopeDb = -240.0f;  // envelope peak
    float gainDb = 0.0f;         // compressor x gate gain
    float outputDb = -240.0f;    // input peak through the gain and the output gain
    float gateDb = 0.0f;         // the gate's part of the gain
    float gateLevelDb = -240.0f; // what the gate decides on (gate detector or envelope)
};

class MeterHistory {
public:
    static constexpr std::size_t kCapacity = 300;  // 6 s at 50 frames a second
    static constexpr double kFrameSeconds = 0.02;

    void push(const MeterFrame& frame) noexcept;
    void clear() noexcept { size_ = 0; }
    std::size_t size() const noexcept { return size_; }
    // Frame `age` frames ago (0 = newest); age < size().
    const MeterFrame& at(std::size_t age) const noexcept;

private:
    std::array<MeterFrame, kCapacity> frames_{};
    std::size_t next_ = 0;
    std::size_t size_ = 0;
};

}  // namespace gatecomp::editor
