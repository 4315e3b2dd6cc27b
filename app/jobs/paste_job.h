#pragma once
// A pasted picture on its way into the vault: stored on a one-shot worker, its outcome taken
// by the frame loop in a later frame.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "shared/channel.h"

namespace tavrik {

class Fs;

// Exactly one of the two is set when something was read; neither when the clipboard held no
// picture.
struct PastedPicture {
    std::optional<std::filesystem::path> stored;
    std::optional<std::string> error;
};

// Run on the worker: the vault's file system, the attachment folder, the WebP setting.
using PastePictureFn = std::function<PastedPicture(Fs& fs, const std::filesystem::path& folder, bool webp)>;

}  // namespace tavrik
