// The state streams a CLAP host hands a plugin, over memory: an output
// stream that takes at most `chunk` bytes a write (as a host writing to a
// pipe or a fixed buffer may), and an input stream over given bytes that
// gives at most `chunk` bytes a read (0: as many as asked, either way).
#pragma once

#include <clap/stream.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace gcfuzz {

class ClapOutStream {
public:
    explicit ClapOutStream(std::uint32_t chunk) : chunk_(chunk) {}
    const clap_ostream_t* stream() const { return &stream_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    static int64_t write(const clap_ostream_t* s, const void* buffer, uint64_t size) {
        auto* self = static_cast<ClapOutStream*>(s->ctx);
        const uint64_t n = self->chunk_ == 0 ? size : std::min<uint64_t>(size, self->chunk_);
        const auto* from = static_cast<const std::uint8_t*>(buffer);
        self->bytes_.insert(self->bytes_.end(), from, from + n);
        return static_cast<int64_t>(n);
    }

    std::uint32_t chunk_;
    std::vector<std::uint8_t> bytes_;
    clap_ostream_t stream_{this, write};
};

class ClapInStream {
public:
    ClapInStream(const std::vector<std::uint8_t>& bytes, std::uint32_t chunk) : bytes_(bytes), chunk_(chunk) {}
    const clap_istream_t* stream() const { return &stream_; }

private:
    static int64_t read(const clap_istream_t* s, void* buffer, uint64_t size) {
        auto* self = static_cast<ClapInStream*>(s->ctx);
        uint64_t n = std::min<uint64_t>(size, self->bytes_.size() - self->at_);
        if (self->chunk_ != 0) n = std::min<uint64_t>(n, self->chunk_);
        if (n != 0) std::memcpy(buffer, self->bytes_.data() + self->at_, n);
        self->at_ += n;
        return static_cast<int64_t>(n);
    }

    const std::vector<std::uint8_t>& bytes_;
    std::uint32_t chunk_;
    std::size_t at_ = 0;
    clap_istream_t stream_{this, read};
};

}  // namespace gcfuzz
