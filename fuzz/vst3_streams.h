// The state stream a VST3 host hands a plugin, over memory: writes append,
// taking at most `chunk` bytes a call, reads give at most `chunk` bytes a
// call (0: as many as offered or asked either way).
#pragma once

#include <travesty/bstream.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace gcfuzz {

// The object doubles as the interface the plugin calls: its address goes out as the v3_bstream**,
// and each call brings that address back as self. It must therefore stay alive and unmoved while a
// plugin holds the pointer. Reads start at at_, whereas writes go to the end of bytes_ whatever
// at_ is and leave it alone.
class Vst3Stream {
public:
    Vst3Stream(std::vector<std::uint8_t> bytes, std::uint32_t chunk) : bytes_(std::move(bytes)), chunk_(chunk) {}
    v3_bstream** stream() { return static_cast<v3_bstream**>(static_cast<void*>(this)); }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    static v3_result V3_API noInterface(void*, const v3_tuid, void** obj) {
        *obj = nullptr;
        // The out pointer is cleared as well, so a caller that ignores the result finds null and
        // not a stale pointer.
        return V3_NO_INTERFACE;
    }
    // Serves as both ref and unref. The count is constant because the C++ owner decides the
    // lifetime; a plugin's unref frees nothing.
    static uint32_t V3_API oneRef(void*) { return 1; }
    static v3_result V3_API read(void* self, void* buffer, int32_t size, int32_t* done) {
        auto* s = static_cast<Vst3Stream*>(self);
        if (size < 0) return V3_INVALID_ARG;
        // The subtraction cannot wrap, since at_ stays within 0 and the size: seek refuses
        // anything else and read advances by no more than what is left. With 10 bytes, at_ 8 and
        // chunk_ 4, a request for 6 gives 2; the next gives 0, still with V3_OK, which is how the
        // end shows.
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), s->bytes_.size() - s->at_);
        if (s->chunk_ != 0) n = std::min<std::size_t>(n, s->chunk_);
        if (n != 0) std::memcpy(buffer, s->bytes_.data() + s->at_, n);
        s->at_ += n;
        if (done) *done = static_cast<int32_t>(n);
        return V3_OK;
    }
    static v3_result V3_API write(void* self, void* buffer, int32_t size, int32_t* done) {
        auto* s = static_cast<Vst3Stream*>(self);
        if (size < 0) return V3_INVALID_ARG;
        const std::size_t n = s->chunk_ == 0 ? static_cast<std::size_t>(size)
                                             : std::min<std::size_t>(static_cast<std::size_t>(size), s->chunk_);
        const auto* from = static_cast<const std::uint8_t*>(buffer);
        s->bytes_.insert(s->bytes_.end(), from, from + n);
        if (done) *done = static_cast<int32_t>(n);
        return V3_OK;
    }
    static v3_result V3_API seek(void* self, int64_t pos, int32_t mode, int64_t* result) {
        auto* s = static_cast<Vst3Stream*>(self);
        const int64_t base = mode == V3_SEEK_SET ? 0 : mode == V3_SEEK_CUR ? static_cast<int64_t>(s->at_)
                                                                           : static_cast<int64_t>(s->bytes_.size());
        // An offset from the end is negative or zero: of 10 bytes, V3_SEEK_END with -4 lands on 6.
        // The end itself is allowed, and a refused seek leaves at_ as it was.
        const int64_t to = base + pos;
        if (to < 0 || to > static_cast<int64_t>(s->bytes_.size())) return V3_INVALID_ARG;
        s->at_ = static_cast<std::size_t>(to);
        if (result) *result = to;
        return V3_OK;
    }
    static v3_result V3_API tell(void* self, int64_t* pos) {
        if (pos) *pos = static_cast<int64_t>(static_cast<Vst3Stream*>(self)->at_);
        return V3_OK;
    }

    struct Table {
        v3_funknown unknown;
        v3_bstream stream;
    };
    // The entries are found by position, so their order is fixed: query, ref and unref first, then
    // the stream's own four.
    static constexpr Table kTable{{noInterface, oneRef, oneRef}, {read, write, seek, tell}};

    // First: the object the plugin is handed is a pointer to its table.
    [[maybe_unused]] const Table* vtable_ = &kTable;
    std::vector<std::uint8_t> bytes_;
    std::uint32_t chunk_;
    std::size_t at_ = 0;
};

}  // namespace gcfuzz
