#pragma once
// Sound files decoded as they play (libsndfile: WAV, FLAC, Ogg Vorbis, MP3, told apart by their
// content, not their names). Opening reads the header only; the samples are read a block at a time into a buffer made when the file is
// opened, so playing allocates nothing.

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>

#include "audio/source.h"
#include "shared/result.h"

namespace tavrik::audio {

struct DecodeOptions {
    bool looped = false;  // start again at the end, forever
};

// A decoder over `length` bytes of `stream`; the decoder's text when they aren't a sound it
// can read.
Result<std::unique_ptr<Source>> decode_stream(std::unique_ptr<std::istream> stream, std::uint64_t length,
                                              DecodeOptions options = {});
// The same over bytes held in memory.
Result<std::unique_ptr<Source>> decode_bytes(std::string bytes, DecodeOptions options = {});

}  // namespace tavrik::audio
