#pragma once
// Reading vault files as text, confined and atomic writes, note lookups by stem, free note
// names and walks below a folder. Fs arguments are the open vault's shared file system.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fs/fs.h"

namespace tavrik {

// The largest note the scan reads and the editor edits: a larger one opens read-only as
// plain text showing only its head, and the index leaves it out.
inline constexpr std::uint64_t kNoteSizeLimit = 16ull * 1024 * 1024;
inline constexpr std::uint64_t kLargeNoteShownBytes = 1024ull * 1024;

// Waits for queued state writes, then reads; "not UTF-8 text" (invalid data) for other bytes.
FsResult<std::string> read_text(Fs& fs, std::string_view path);
FsResult<std::string> read_text_file(const std::filesystem::path& path);
// read_text of each path with its metadata, in turn, through Fs::read_each_with_meta (the
// file's metadata from the same opening, a file over max_bytes not read); each answer and text
// handed to `take` before the next is read.
void read_texts_with_meta(Fs& fs, std::span<const std::string_view> paths, std::uint64_t max_bytes,
                          const Fs::EachRead& take, bool read_offline = true);

// A UTF-8 byte order mark before a note's text (Windows tools write one) is no part of the
// text: readers set it aside, and a tab that read one writes it back first.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
std::string_view without_byte_order_mark(std::string_view text);
// Drops a leading mark from the file's text; true when there was one.
bool take_byte_order_mark(std::string& text);
// The bytes of a note file holding the text: the text itself, or (with the mark) the mark
// and the text, made in `room`.
std::string_view note_file_bytes(std::string_view text, bool byte_order_mark, std::string& room);

// On a vault of real files the write is confined to the vault (no link on the way, the target
// included) and atomic; otherwise it goes through Fs::write.
FsResult<void> write_vault_file(Fs& fs, std::string_view path, std::string_view bytes);
FsResult<void> append_vault_file(Fs& fs, std::string_view path, std::string_view bytes);

// Through the Fs when the path lies in the vault, else straight from disk.
FsResult<std::string> read_bytes_anywhere(Fs& fs, const std::filesystem::path& path);

bool is_folder(Fs& fs, const std::filesystem::path& path);

// The first note directly in the folder, in listing order, whose stem equals the name
// (ASCII case folded).
std::optional<std::filesystem::path> find_note_by_stem(Fs& fs, const std::filesystem::path& folder,
                                                       std::string_view name);
std::optional<std::filesystem::path> find_folder_note(Fs& fs, const std::filesystem::path& folder);

// "{base}.md", else "{base} 2.md", "{base} 3.md" and so on: the first that is free.
std::filesystem::path free_path_in(Fs& fs, const std::filesystem::path& folder, std::string_view base);

// Every file below the folder (links neither listed nor followed); a folder that vanished
// meanwhile is skipped.
FsResult<std::vector<std::string>> list_files_below(Fs& fs, std::string_view folder);

}  // namespace tavrik
