#include "app/notes/documents/document_files.h"

#include "app/process/record/app.h"
#include "core/vault/state_writer.h"
#include "core/vault/text_file.h"
#include "fs/atomic_write.h"
#include "fs/disk_file.h"
#include "fs/vault_path.h"
#include "plugin/manifest/file_kind.h"
#include "shared/utf8.h"

#include <fstream>

namespace tavrik {

std::optional<std::string> path_in_vault(const App& app, const std::filesystem::path& path) {
    if (!app.fs || !app.vault_path) return std::nullopt;
    return vault_path_of(*app.vault_path, path);
}

std::string file_kind_of(const std::filesystem::path& path) {
    return file_kind_key_lower(lossy_utf8(path.generic_string()));
}

std::optional<std::filesystem::path> vault_abs_path(const App& app, std::string_view vault_path) {
    if (!app.fs || !app.vault_path || !is_vault_path(vault_path)) return std::nullopt;
    return disk_path_of(*app.vault_path, vault_path);
}

std::optional<FileStamp> modified_time(const App& app, const std::filesystem::path& path) {
    if (std::optional<std::string> inside = path_in_vault(app, path)) {
        FsResult<FsMeta> meta = app.fs->metadata(*inside);
        if (!meta) return std::nullopt;
        return stamp_of(*meta);
    }
    return disk_stamp_of(path);
}

FsResult<std::string> read_text_anywhere(const App& app, const std::filesystem::path& path) {
    if (std::optional<std::string> inside = path_in_vault(app, path)) return read_text(*app.fs, *inside);
    return read_text_file(path);
}

FsResult<std::string> read_text_head(const App& app, const std::filesystem::path& path, std::uint64_t max_bytes) {
    std::unique_ptr<std::istream> stream;
    if (std::optional<std::string> inside = path_in_vault(app, path)) {
        FsResult<std::unique_ptr<std::istream>> opened = app.fs->open_read(*inside);
        if (!opened) return std::move(opened).take_fs_error();
        stream = std::move(*opened);
    } else {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) return not_a_regular_file(path);
        stream = std::make_unique<std::ifstream>(path, std::ios::binary);
    }
    std::string text(static_cast<std::size_t>(max_bytes), '\0');
    stream->read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(stream->gcount()));
    // A character the cut split is left out whole.
    std::size_t end = text.size();
    std::size_t lead = end;
    while (lead > 0 && end - lead < 4 && is_utf8_continuation(text[lead - 1])) --lead;
    if (lead > 0 && lead - 1 + utf8_sequence_length(static_cast<unsigned char>(text[lead - 1])) > end) text.resize(lead - 1);
    if (!is_utf8(text)) return fs_error(FsErrorKind::invalid_data, "not UTF-8 text");
    return text;
}

FsResult<void> write_file(const App& app, const std::filesystem::path& path, std::string_view bytes) {
    if (std::optional<std::string> inside = path_in_vault(app, path))
        return write_vault_file(*app.fs, *inside, bytes);
    // Outside the vault: after the queued state writes settle, so none lands after this one;
    // a writer that doesn't settle in time leaves the change unsaved instead of hanging.
    if (!wait_for_state_writes(std::chrono::steady_clock::now() + std::chrono::seconds(10)))
        return fs_other("Couldn't write " + path_component_text(path.filename()) +
                        ": the vault's own files are still being written");
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    return write_file_atomic(path, bytes);
}

std::optional<std::string> read_note_text(const App& app, const std::filesystem::path& path) {
    for (const OpenNote& note : app.notes) {
        if (note.path == path) return note.editor.doc.rope().to_string();
    }
    FsResult<std::string> text = read_text_anywhere(app, path);
    if (!text) return std::nullopt;
    return std::move(*text);
}

std::string file_stem_text(const std::filesystem::path& path) {
    // "." and ".." are no names: their "stems" would be the folders themselves.
    const std::filesystem::path name = path.filename();
    if (name.empty() || name == "." || name == "..") return {};
    return path_component_text(name.stem());
}

}  // namespace tavrik
