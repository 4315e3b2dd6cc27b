#include "audio/decoder.h"

#include <sndfile.h>

#include <sstream>
#include <vector>

namespace tavrik::audio {
namespace {

constexpr sf_count_t kBlockFrames = 1024;

struct StreamIo {
    std::unique_ptr<std::istream> stream;
    std::uint64_t length = 0;
    sf_count_t at = 0;
};

sf_count_t io_length(void* user) { return static_cast<sf_count_t>(static_cast<StreamIo*>(user)->length); }

sf_count_t io_seek(sf_count_t offset, int whence, void* user) {
    auto* io = static_cast<StreamIo*>(user);
    sf_count_t to = offset;
    if (whence == SEEK_CUR) to = io->at + offset;
    if (whence == SEEK_END) to = static_cast<sf_count_t>(io->length) + offset;
    if (to < 0) return -1;
    io->stream->clear();
    io->stream->seekg(to);
    if (!*io->stream) return -1;
    io->at = to;
    return to;
}

sf_count_t io_read(void* into, sf_count_t count, void* user) {
    auto* io = static_cast<StreamIo*>(user);
    io->stream->read(static_cast<char*>(into), count);
    const sf_count_t got = io->stream->gcount();
    io->at += got;
    return got;
}

sf_count_t io_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t io_tell(void* user) { return static_cast<StreamIo*>(user)->at; }

SF_VIRTUAL_IO kStreamIo{io_length, io_seek, io_read, io_write, io_tell};

class Decoded final : public Source {
public:
    Decoded(std::unique_ptr<StreamIo> io, SNDFILE* file, const SF_INFO& info, bool looped)
        : io_(std::move(io)), file_(file), info_(info), looped_(looped),
          block_(static_cast<std::size_t>(kBlockFrames * std::max(1, info.channels))) {}
    ~Decoded() override { sf_close(file_); }

    std::optional<float> next_sample() override {
        if (next_ == filled_ && !refill()) return std::nullopt;
        return block_[next_++];
    }
    std::uint16_t channels() const override { return static_cast<std::uint16_t>(std::max(1, info_.channels)); }
    std::uint32_t sample_rate() const override { return static_cast<std::uint32_t>(std::max(1, info_.samplerate)); }
    std::optional<std::chrono::nanoseconds> total_duration() const override {
        if (looped_ || info_.frames <= 0 || info_.frames == SF_COUNT_MAX || info_.samplerate <= 0) return std::nullopt;
        const auto whole = info_.frames / info_.samplerate;
        const auto rest = info_.frames % info_.samplerate;
        return std::chrono::seconds(whole) + std::chrono::nanoseconds(rest * 1'000'000'000LL / info_.samplerate);
    }
    bool exhausted() const override { return ended_; }
    Result<void> seek(std::chrono::milliseconds position) override {
        const sf_count_t frame = static_cast<sf_count_t>(position.count()) * info_.samplerate / 1000;
        if (!(info_.seekable) || sf_seek(file_, frame, SEEK_SET) < 0)
            return make_error(std::string("couldn't move in the sound: ") + sf_strerror(file_));
        next_ = filled_ = 0;
        ended_ = false;
        return {};
    }

private:
    bool refill() {
        if (ended_) return false;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const sf_count_t frames = sf_readf_float(file_, block_.data(), kBlockFrames);
            if (frames > 0) {
                next_ = 0;
                filled_ = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels());
                return true;
            }
            if (!looped_ || sf_seek(file_, 0, SEEK_SET) < 0) break;
        }
        ended_ = true;
        return false;
    }

    std::unique_ptr<StreamIo> io_;
    SNDFILE* file_;
    SF_INFO info_;
    bool looped_;
    std::vector<float> block_;
    std::size_t next_ = 0, filled_ = 0;
    bool ended_ = false;
};

}  // namespace

Result<std::unique_ptr<Source>> decode_stream(std::unique_ptr<std::istream> stream, std::uint64_t length,
                                              DecodeOptions options) {
    auto io = std::make_unique<StreamIo>();
    io->stream = std::move(stream);
    io->length = length;
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&kStreamIo, SFM_READ, &info, io.get());
    if (!file) return make_error(sf_strerror(nullptr));
    if (info.channels <= 0 || info.samplerate <= 0) {
        sf_close(file);
        return make_error("the sound has no channels or no rate");
    }
    return std::unique_ptr<Source>(std::make_unique<Decoded>(std::move(io), file, info, options.looped));
}

Result<std::unique_ptr<Source>> decode_bytes(std::string bytes, DecodeOptions options) {
    const std::uint64_t length = bytes.size();
    return decode_stream(std::make_unique<std::istringstream>(std::move(bytes)), length, std::move(options));
}

}  // namespace tavrik::audio
