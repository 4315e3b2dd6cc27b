#include "app/process/vault/index_copy.h"

#include <algorithm>
#include <cstdio>

#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "core/search/search_section.h"
#include "core/vault/index_body.h"
#include "core/vault/note_path.h"
#include "core/vault/state_writer.h"
#include "core/vault/text_file.h"
#include "fs/disk_fs.h"
#include "fs/fs.h"
#include "fs/index_file.h"
#include "fs/prefix_varint.h"
#include "fs/vault_path.h"
#include "shared/config_dir.h"

namespace tavrik {
namespace {

std::string read_or_empty(const std::filesystem::path& path) {
    FsResult<std::string> bytes = read_disk_file(path);
    return bytes ? std::move(*bytes) : std::string();
}

std::string root_label(const App& app) {
    if (!app.fs->is_on_disk()) return std::string(kSealedRootLabel);
    return vault::lossy_utf8(app.vault_path->native());
}

}  // namespace

std::optional<std::filesystem::path> index_file_path(const std::filesystem::path& vault) {
    std::optional<std::filesystem::path> home = config_dir();
    if (!home) return std::nullopt;
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.tdx",
                  static_cast<unsigned long long>(fnv1a64(vault.native())));
    return *home / "indexes" / name;
}

std::string read_index_bytes(const std::filesystem::path& index_file) {
    // A queued save of the same file lands first; a writer that doesn't settle in time gives no
    // bytes, and the scan that follows rebuilds the index.
    if (!wait_for_state_writes(std::chrono::steady_clock::now() + std::chrono::seconds(10))) return {};
    // A file named like the index less its extension is left over from older saves.
    std::filesystem::path stale = index_file;
    stale.replace_extension();
    if (std::error_code ec; !std::filesystem::is_directory(std::filesystem::symlink_status(stale, ec)))
        std::filesystem::remove(stale, ec);
    return read_or_empty(index_file);
}

IndexTarget index_body_path(const std::filesystem::path& vault, std::uint64_t key, bool on_disk) {
    if (!on_disk) return VaultPathTarget{".tavrik/index." + std::to_string(key) + ".tdx"};
    std::optional<std::filesystem::path> file = index_file_path(vault);
    if (!file) return std::monostate{};
    return std::filesystem::path(*file).replace_extension(std::to_string(key) + ".tdx");
}

namespace {

// Takes the bodies kept outside the file into the decoded container, then its entries.
VaultIndex index_of_decoded(DecodedIndex& decoded, const std::filesystem::path& vault, Fs* fs) {
    VaultIndex index;
    const bool on_disk = fs == nullptr || fs->is_on_disk();
    for (const IndexRecord& record : decoded.records) {
        if (!record.kept_outside) continue;
        IndexTarget target = index_body_path(vault, record.id, on_disk);
        std::string body;
        if (const auto* disk = std::get_if<std::filesystem::path>(&target)) {
            body = read_or_empty(*disk);
        } else if (const auto* inside = std::get_if<VaultPathTarget>(&target); inside && fs) {
            FsResult<std::string> read = fs->read(inside->path);
            if (read) body = std::move(*read);
        }
        (void)accept_outside_body(decoded, record.id, std::move(body));
    }
    load_index_entries(index, decoded);
    return index;
}

}  // namespace

VaultIndex index_from_bytes(std::string_view bytes, std::string_view root_text, const std::filesystem::path& vault,
                            Fs* fs) {
    if (bytes.empty()) return {};
    std::optional<DecodedIndex> decoded = decode_index(bytes, root_text);
    if (!decoded) return {};
    return index_of_decoded(*decoded, vault, fs);
}

IndexFileParts index_parts_from_bytes(std::string_view bytes, std::string_view root_text,
                                      const std::filesystem::path& vault, Fs* fs) {
    IndexFileParts parts;
    if (bytes.empty()) return parts;
    std::optional<DecodedIndex> decoded = decode_index(bytes, root_text);
    if (!decoded) return parts;
    // As the single readers see them: the sizes and filters before outside bodies are taken in.
    parts.picture_sizes = decode_picture_sizes(*decoded, root_text);
    parts.stored_filters = decode_search_section(*decoded, root_text);
    parts.index = index_of_decoded(*decoded, vault, fs);
    return parts;
}

EncodedIndexFile encode_index_file(const VaultIndex& index, std::string_view root_text,
                                   const std::vector<std::uint64_t>& written_before,
                                   const std::vector<KnownPictureSize>& pictures, const SearchIndex* search) {
    IndexEntriesBody body = encode_index_entries(index);
    IndexInput input;
    input.root = std::string(root_text);
    IndexSection section;
    section.bytes = std::move(body.bytes);
    section.strings = std::move(body.strings);
    section.id = kIndexEntriesRecord;
    section.version = kIndexEntriesVersion;
    section.may_keep_outside = true;
    input.sections.push_back(std::move(section));
    if (!pictures.empty()) input.sections.push_back(encode_picture_sizes(root_text, pictures));
    if (search) input.sections.push_back(encode_search_section(*search, root_text));
    input.kept_outside_before = written_before;
    input.threshold = kOutsideBodyThreshold;
    EncodedIndex encoded = encode_index(std::move(input));
    EncodedIndexFile out;
    out.bytes = std::move(encoded.bytes);
    for (OutsideBody& outside : encoded.outside) {
        out.outside_keys.push_back(outside.id);
        if (!outside.body.empty()) out.new_bodies.emplace_back(outside.id, std::move(outside.body));
    }
    return out;
}

void save_index(App& app) {
    // A preview's vault is a throwaway folder: its index stays in memory, and nothing lands in
    // the configuration home.
    if (!app.persists || app.preview_mode || !app.vault_path || !app.fs) return;
    const bool on_disk = app.fs->is_on_disk();
    // Picture sizes are kept for folder vaults, where their keys are disk paths under the root.
    const std::uint64_t sizes_now = known_sizes_changes(*app.images);
    const bool sizes_changed = on_disk && sizes_now != app.vault_state.picture_sizes_saved;
    if (!app.index.dirty && !sizes_changed) return;
    app.index.dirty = false;
    std::vector<KnownPictureSize> pictures;
    if (on_disk) {
        for (const KnownSize& known : known_image_sizes(*app.images))
            pictures.push_back({known.key, static_cast<std::uint32_t>(known.width), static_cast<std::uint32_t>(known.height)});
        app.vault_state.picture_sizes_saved = sizes_now;
    }
    // The search filters are kept for folder vaults, whose entries lie under the root.
    EncodedIndexFile file = encode_index_file(app.index, root_label(app), app.vault_state.index_body_keys, pictures,
                                              on_disk ? &app.search : nullptr);
    app.vault_state.index_body_keys = file.outside_keys;
    for (auto& [key, bytes] : file.new_bodies) {
        queue_index_write(app, index_body_path(*app.vault_path, key, on_disk), std::move(bytes));
    }
    IndexTarget target = std::monostate{};
    if (!on_disk) {
        target = VaultPathTarget{std::string(kSealedIndexPath)};
    } else if (std::optional<std::filesystem::path> path = index_file_path(*app.vault_path)) {
        target = *path;
    }
    queue_index_write(app, target, std::move(file.bytes));
}

void queue_index_write(App& app, const IndexTarget& target, std::string bytes) {
    if (const auto* inside = std::get_if<VaultPathTarget>(&target)) {
        if (!app.fs) return;
        std::shared_ptr<Fs> fs = app.fs;
        std::filesystem::path key = app.fs->root();
        for (const auto& part : std::filesystem::path(inside->path)) key /= part;
        queue_state_write(std::move(key), false,
                          [fs = std::move(fs), path = inside->path, bytes = std::move(bytes)]() -> Result<void> {
                              if (FsResult<void> written = write_vault_file(*fs, path, bytes); !written) {
                                  log_at(LogLevel::Warn, "tavrik_app::app",
                                         "Couldn't write the index file " + path + ": " + written.error());
                              }
                              return {};
                          });
        return;
    }
    if (const auto* disk = std::get_if<std::filesystem::path>(&target)) {
        queue_state_write(*disk, false, [path = *disk, bytes = std::move(bytes)]() -> Result<void> {
            std::error_code ec;
            if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
            if (FsResult<void> written = write_file_atomic(path, bytes); !written) {
                log_at(LogLevel::Warn, "tavrik_app::app",
                       "Couldn't write the index file " + path.string() + ": " + written.error());
            }
            return {};
        });
    }
}

}  // namespace tavrik
