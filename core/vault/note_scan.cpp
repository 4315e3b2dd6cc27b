#include "core/vault/note_scan.h"

#include "core/vault/text_file.h"
#include "fs/vault_path.h"

namespace tavrik {

std::optional<std::string> read_scanned_note(Fs& fs, const std::filesystem::path& path,
                                             std::optional<std::uint64_t> known_size) {
    auto vault_path = vault_path_of(fs.root(), path);
    if (!vault_path) return std::nullopt;
    return read_scanned_note_at(fs, *vault_path, known_size);
}

std::optional<std::string> read_scanned_note_at(Fs& fs, std::string_view vault_path,
                                                std::optional<std::uint64_t> known_size) {
    if (known_size) {
        if (*known_size > kNoteSizeLimit) return std::nullopt;
    } else if (auto meta = fs.metadata(vault_path); meta && meta->len > kNoteSizeLimit) {
        return std::nullopt;
    }
    auto text = read_text(fs, vault_path);
    if (!text) return std::nullopt;
    return std::move(*text);
}

}  // namespace tavrik
