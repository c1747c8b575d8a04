/*
 * Writes frames round a fixed array, overwriting the oldest once full, and finds them again by
 * age.
 */
#include "meter_history.h"

namespace gatecomp::editor {

void MeterHistory::push(const MeterFrame& frame) noexcept {
    frames_[next_] = frame;
    next_ = (next_ + 1) % kCapacity;
    if (size_ < kCapacity) ++size_;
}

const MeterFrame& MeterHistory::at(std::size_t age) const noexcept {
    // Adding kCapacity first keeps the unsigned sum from wrapping below zero: next_ 0 and age 0
    // give slot 299.
    return frames_[(next_ + kCapacity - 1 - age) % kCapacity];
}

}  // namespace gatecomp::editor
