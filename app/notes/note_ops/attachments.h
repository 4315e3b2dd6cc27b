#pragma once
// Files that come into the vault as attachments of the note in front: a pasted picture, dropped
// files, pasted file lists. Where they go, what they are called, whether an identical file is
// reused, and the link the note receives. Nothing is ever overwritten.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "fs/fs.h"
#include "shared/result.h"

namespace tavrik {

struct App;

// The attachment folder for the setting: "attachments" when blank; "./…" beside the note (the
// vault's "attachments" without a note in the vault); else under the vault folder. "." and ".."
// parts are dropped, so it never leaves the vault.
std::filesystem::path attachments_folder(const std::filesystem::path& vault, std::string_view setting,
                                         const std::optional<std::filesystem::path>& note);

// "[[path]]" relative to the base folder (the whole path outside it), "/" separators, with "!"
// before it for pictures, sounds and videos.
std::string attachment_link(const std::filesystem::path& file, const std::filesystem::path& base);

// "{base}.{ext}", "{base} 2.{ext}", … in the folder: the first the Fs does not have. Outside the
// vault the first is taken.
std::filesystem::path free_attachment_path(Fs& fs, const std::filesystem::path& folder, std::string_view base,
                                           std::string_view ext);

// Files of the folder with the extension (ASCII case ignored) and exactly that size, in listing
// order.
std::vector<std::filesystem::path> same_kind_files(Fs& fs, const std::filesystem::path& folder, std::string_view ext,
                                                   std::uint64_t size);
// The first candidate holding exactly the bytes.
std::optional<std::filesystem::path> find_identical_file(Fs& fs, const std::vector<std::filesystem::path>& candidates,
                                                         std::string_view bytes);
// The vault file and the disk file hold the same bytes (compared 64 KiB at a time).
bool same_file_contents(Fs& fs, const std::filesystem::path& candidate, const std::filesystem::path& dropped);

// A picture from the clipboard: 8-bit RGBA rows.
struct ClipboardPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};
// None when the clipboard holds no picture; an error text when it cannot be read.
using ClipboardPictureRead = Result<std::optional<ClipboardPicture>>;

// The clipboard's picture through xclip (PNG decoded to RGBA).
ClipboardPictureRead read_clipboard_picture();

namespace paste_outcome {
struct Nothing {};
struct Failed {
    std::string error;
};
struct Stored {
    std::filesystem::path path;
};
}  // namespace paste_outcome
using PasteOutcome = std::variant<paste_outcome::Nothing, paste_outcome::Failed, paste_outcome::Stored>;

// Stores the picture as PNG (or lossless WebP) named "Pasted image {UTC time}", or reuses an
// identical file of the folder. `utc` is the 14-digit time of the name.
PasteOutcome paste_picture(Fs& fs, const std::filesystem::path& folder, bool webp, const ClipboardPictureRead& picture,
                           std::string_view utc);

// A dropped file: linked where it is when it already lies in the vault; else reused, converted
// to a smaller lossless WebP, linked by a symbolic link or copied into the destination.
Result<std::filesystem::path> drop_file(Fs& fs, const std::filesystem::path& dropped, const std::filesystem::path& vault,
                                        const std::filesystem::path& destination, bool link, bool webp);

// Pasted text that lists existing files ("file://" addresses or picture paths), one a line.
std::optional<std::vector<std::filesystem::path>> pasted_file_paths(std::string_view text);

// An HTML fragment that only shows a picture.
bool is_html_picture(std::string_view text);

// Encodes RGBA as PNG, or as lossless WebP.
Result<std::string> encode_picture(const ClipboardPicture& picture, bool webp);

// "Insert a picture": the chosen pictures join `attach_queue`, which the frame's intake of
// dropped files takes into the vault.
void insert_picture(App& app, double now);

// "Every attachment is linked from somewhere", or the dialog listing the unlinked ones.
void find_unused_attachments(App& app, double now);
// The "unused" picker over the files.
void pick_unused_attachments(App& app, std::vector<std::filesystem::path> files, double now);

}  // namespace tavrik
