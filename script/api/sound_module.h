#pragma once
// `tavrik::sound`: sounds the manifest names, sound files, notes, sample lists and streams a
// script feeds, each queued for the application's sound thread under a sound id of the
// script's own; and WAV files made from samples.

#include <cstdint>
#include <string>
#include <vector>

#include "plugin/manifest/permission.h"
#include "script/module.h"
#include "shared/result.h"

namespace tavrik::script::api {

// Rates from 8000 to 192000 a second, and 1 or 2 channels.
struct SoundFormat {
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
};
Result<SoundFormat> check_rate_and_channels(std::int64_t rate, std::int64_t channels);

// A RIFF WAVE file of 16-bit PCM with the 44-byte header; samples kept within -1 to 1.
std::string write_wav(const std::vector<float>& samples, std::uint32_t rate, std::uint16_t channels);

Result<void> install_sound_module(Module& module, const PermissionSet& permissions);

}  // namespace tavrik::script::api
