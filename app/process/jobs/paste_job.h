#pragma once
// A pasted picture on its way into the vault: stored on a one-shot worker, its outcome taken
// by the frame loop in a later frame.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// What the paste filter keeps between frames (the picture job's receiver is `App::paste_job`).
struct PasteState {
    // The note the running picture job was started for, and the pasted HTML it was started
    // for, put back as a text paste when no picture comes of it.
    std::optional<std::filesystem::path> job_target;
    std::optional<std::string> job_pasted_text;
    bool paste_key_down = false;      // a V press since the last V release
    bool text_paste_seen = false;     // a text paste since the last V release
    bool picture_paste_pending = false;
    // The last text put back as a paste, until it arrives.
    std::optional<std::string> reinjected_paste;
    // The sidebar folder the pointer was over when files were dropped; the sidebar sets it.
    std::optional<std::filesystem::path> sidebar_drop_folder;
};

}  // namespace tavrik
