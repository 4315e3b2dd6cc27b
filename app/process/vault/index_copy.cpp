#include "app/process/vault/index_copy.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "core/search/search_section.h"
#include "core/vault/index_body.h"
#include "core/vault/note_path.h"
#include "core/vault/state_writer.h"
#include "core/vault/text_file.h"
#include "fs/atomic_write.h"
#include "fs/disk_file.h"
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

// Takes the bodies kept outside the file into the decoded container, then its entries. The
// bodies' digests are worked out beside the decode (a large vault's body is hundreds of MB, and
// its digest goes a byte at a time): when one does not match, what was decoded is let go of
// and the entries are decoded again without the bodies that failed.
VaultIndex index_of_decoded(DecodedIndex& decoded, const std::filesystem::path& vault, Fs* fs) {
    const bool on_disk = fs == nullptr || fs->is_on_disk();
    std::vector<std::uint64_t> digests;  // of decoded.outside, in its order
    for (const IndexRecord& record : decoded.records) {
        // Only the entries are decoded here (the search filters' body is read when a scan
        // asks for it).
        if (!record.kept_outside || record.id != kIndexEntriesRecord) continue;
        IndexTarget target = index_body_path(vault, record.id, on_disk);
        std::string body;
        if (const auto* disk = std::get_if<std::filesystem::path>(&target)) {
            body = read_or_empty(*disk);
        } else if (const auto* inside = std::get_if<VaultPathTarget>(&target); inside && fs) {
            FsResult<std::string> read = fs->read(inside->path);
            if (read) body = std::move(*read);
        }
        if (std::optional<std::uint64_t> digest = outside_body_digest(decoded, record.id, body.size())) {
            decoded.outside.push_back({record.id, std::move(body)});
            digests.push_back(*digest);
        }
    }
    // decoded.outside no longer changes while the checker reads it.
    std::vector<char> matches(digests.size(), 1);
    auto check = [&decoded, &digests, &matches] {
        for (std::size_t i = 0; i < digests.size(); ++i) matches[i] = fnv1a64(decoded.outside[i].body) == digests[i];
    };
    VaultIndex index;
    {
        std::jthread checker;
        if (!digests.empty()) {
            try {
                checker = std::jthread(check);
            } catch (const std::system_error&) {
                check();
            }
        }
        load_index_entries(index, decoded);
    }
    if (std::find(matches.begin(), matches.end(), 0) == matches.end()) return index;
    std::vector<OutsideBody> kept;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        if (matches[i]) kept.push_back(std::move(decoded.outside[i]));
    }
    decoded.outside = std::move(kept);
    index = VaultIndex{};
    load_index_entries(index, decoded);
    return index;
}

// The search filters' body, when the file keeps it apart, read from disk and checked against
// the record the file gave when a scan calls for it. A folder vault's bodies only: an
// encrypted vault's would need its file system then.
StoredFiltersReader outside_filters_reader(const DecodedIndex& decoded, std::string_view root_text,
                                           const std::filesystem::path& vault, Fs* fs) {
    const bool on_disk = fs == nullptr || fs->is_on_disk();
    for (const IndexRecord& record : decoded.records) {
        if (record.id != SEARCH_SECTION_ID) continue;
        if (!record.kept_outside || !on_disk) return {};
        const IndexTarget target = index_body_path(vault, record.id, true);
        const auto* file = std::get_if<std::filesystem::path>(&target);
        if (!file) return {};
        return [file = *file, record, root = std::string(root_text)]() -> StoredFilters {
            std::string body = read_or_empty(file);
            DecodedIndex alone;
            alone.records.push_back(record);
            const std::optional<std::uint64_t> digest = outside_body_digest(alone, record.id, body.size());
            if (!digest || *digest != fnv1a64(body)) return {};
            alone.outside.push_back({record.id, std::move(body)});
            return decode_search_section(alone, root);
        };
    }
    return {};
}

}  // namespace

VaultIndex index_from_bytes(std::string_view bytes, std::string_view root_text, const std::filesystem::path& vault,
                            Fs* fs) {
    if (bytes.empty()) return {};
    std::optional<DecodedIndex> decoded = decode_index(bytes, root_text);
    if (!decoded) return {};
    return index_of_decoded(*decoded, vault, fs);
}

namespace {

// The sizes and the filters kept inside the file, and what reads those kept apart.
void take_parts_but_entries(IndexFileParts& parts, const DecodedIndex& decoded, std::string_view root_text,
                            const std::filesystem::path& vault, Fs* fs) {
    parts.picture_sizes = decode_picture_sizes(decoded, root_text);
    parts.stored_filters = decode_search_section(decoded, root_text);
    parts.stored_filters_reader = outside_filters_reader(decoded, root_text, vault, fs);
}

}  // namespace

IndexFileParts index_parts_from_bytes(std::string_view bytes, std::string_view root_text,
                                      const std::filesystem::path& vault, Fs* fs) {
    IndexFileParts parts;
    if (bytes.empty()) return parts;
    std::optional<DecodedIndex> decoded = decode_index(bytes, root_text);
    if (!decoded) return parts;
    // The other parts before the entries' body is taken in.
    take_parts_but_entries(parts, *decoded, root_text, vault, fs);
    parts.index = index_of_decoded(*decoded, vault, fs);
    return parts;
}

IndexFileParts index_parts_but_entries(std::unique_ptr<const std::string> bytes, std::string_view root_text,
                                       const std::filesystem::path& vault, std::optional<IndexEntriesLater>& later) {
    later.reset();
    IndexFileParts parts;
    if (!bytes || bytes->empty()) return parts;
    std::optional<DecodedIndex> decoded = decode_index(*bytes, root_text);
    if (!decoded) return parts;
    take_parts_but_entries(parts, *decoded, root_text, vault, nullptr);
    later.emplace(IndexEntriesLater{std::move(bytes), std::move(*decoded), vault});
    return parts;
}

std::uint64_t entries_body_length(const IndexEntriesLater& later) {
    for (const IndexRecord& record : later.decoded.records)
        if (record.id == kIndexEntriesRecord) return record.length;
    return 0;
}

VaultIndex index_entries_later(IndexEntriesLater later) { return index_of_decoded(later.decoded, later.vault, nullptr); }

EncodedIndexFile encode_index_snapshot(IndexFileSnapshot snapshot, const std::vector<std::uint64_t>& written_before,
                                       const std::vector<IndexRecord>& records_before) {
    if (snapshot.index) {
        snapshot.entries = encode_index_entries(*snapshot.index);
        snapshot.index.reset();
    }
    const auto search_before = std::find_if(records_before.begin(), records_before.end(), [](const IndexRecord& r) {
        return r.kept_outside && r.id == SEARCH_SECTION_ID;
    });
    const bool search_kept = snapshot.search_as_before && search_before != records_before.end();
    if (snapshot.search_index) {
        if (!search_kept) snapshot.search = encode_search_section(*snapshot.search_index, snapshot.root);
        snapshot.search_index.reset();
    }
    IndexInput input;
    input.root = std::move(snapshot.root);
    IndexSection section;
    section.bytes = std::move(snapshot.entries.bytes);
    section.strings = std::move(snapshot.entries.strings);
    section.id = kIndexEntriesRecord;
    section.version = kIndexEntriesVersion;
    section.may_keep_outside = true;
    input.sections.push_back(std::move(section));
    if (!snapshot.pictures.empty()) input.sections.push_back(encode_picture_sizes(input.root, snapshot.pictures));
    if (search_kept) {
        input.outside_as_before.push_back(*search_before);
    } else if (snapshot.search) {
        input.sections.push_back(std::move(*snapshot.search));
    }
    input.kept_outside_before = written_before;
    input.threshold = kOutsideBodyThreshold;
    EncodedIndex encoded = encode_index(std::move(input));
    EncodedIndexFile out;
    out.bytes = std::move(encoded.bytes);
    for (OutsideBody& outside : encoded.outside) {
        out.outside_keys.push_back(outside.id);
        if (!outside.body.empty()) out.new_bodies.emplace_back(outside.id, std::move(outside.body));
    }
    out.outside_records = std::move(encoded.outside_records);
    return out;
}

namespace {

// The state-file writer's key for a target: its path on disk.
std::optional<std::filesystem::path> target_key(const Fs* fs, const IndexTarget& target) {
    if (const auto* inside = std::get_if<VaultPathTarget>(&target)) {
        if (!fs) return std::nullopt;
        std::filesystem::path key = fs->root();
        for (const auto& part : std::filesystem::path(inside->path)) key /= part;
        return key;
    }
    if (const auto* disk = std::get_if<std::filesystem::path>(&target)) return *disk;
    return std::nullopt;
}

// Writes one file of the index; a failure is logged, as the index is a cache.
void write_index_target(const std::shared_ptr<Fs>& fs, const IndexTarget& target, std::string_view bytes) {
    if (const auto* inside = std::get_if<VaultPathTarget>(&target)) {
        if (!fs) return;
        if (FsResult<void> written = write_vault_file(*fs, inside->path, bytes); !written) {
            log_at(LogLevel::Warn, "tavrik_app::app",
                   "Couldn't write the index file " + inside->path + ": " + written.error());
        }
        return;
    }
    if (const auto* disk = std::get_if<std::filesystem::path>(&target)) {
        std::error_code ec;
        if (disk->has_parent_path()) std::filesystem::create_directories(disk->parent_path(), ec);
        if (FsResult<void> written = write_file_atomic(*disk, bytes); !written) {
            log_at(LogLevel::Warn, "tavrik_app::app",
                   "Couldn't write the index file " + disk->string() + ": " + written.error());
        }
    }
}

// The records of the bodies the index file on disk keeps outside it.
std::vector<IndexRecord> outside_records_on_disk(const IndexTarget& target, std::string_view root) {
    const auto* disk = std::get_if<std::filesystem::path>(&target);
    if (!disk) return {};
    const std::string bytes = read_or_empty(*disk);
    std::optional<DecodedIndex> decoded = decode_index(bytes, root);
    if (!decoded) return {};
    std::vector<IndexRecord> records;
    for (const IndexRecord& record : decoded->records)
        if (record.kept_outside) records.push_back(record);
    return records;
}

// Whether the search index holds every note's filter: not while stored ones wait for a scan.
bool search_holds_stored_filters(const SearchIndex& search) {
    const std::shared_ptr<const StoredFilters>& stored = search.stored_filters();
    return (!stored || stored->empty()) && !search.stored_filters_reader();
}

}  // namespace

void save_index(App& app, IndexSave how, IndexFrameShare share) {
    // A preview's vault is a throwaway folder: its index stays in memory, and nothing lands in
    // the configuration home.
    std::shared_ptr<PreparedIndexEntries> prepared = std::exchange(app.vault_state.prepared_index_entries, nullptr);
    if (!app.persists || app.preview_mode || !app.vault_path || !app.fs) return;
    // Until the file's own entries land, the index holds only what was stored since: the file
    // stays as it is.
    if (app.index_behind) return;
    const bool on_disk = app.fs->is_on_disk();
    // Picture sizes are kept for folder vaults, where their keys are disk paths under the root.
    const std::uint64_t sizes_now = known_sizes_changes(*app.images);
    const bool sizes_changed = on_disk && sizes_now != app.vault_state.picture_sizes_saved;
    if (!app.index.dirty && !sizes_changed) return;
    // The entries a scan worker encoded stand for the index while it is still the one it built.
    const bool entries_prepared =
        prepared && prepared->generation == app.index.generation && prepared->entries == app.index.entries.size();
    // A large index is not encoded here: it is saved by a later scan's encoding, or at the end.
    if (!entries_prepared && how != IndexSave::last && app.index.entries.size() > share.entries) {
        app.index.dirty = true;
        return;
    }
    app.index.dirty = false;
    app.vault_state.index_file_generation = app.index.generation;
    IndexFileSnapshot snapshot;
    snapshot.root = root_label(app);
    if (on_disk) {
        for (const KnownSize& known : known_image_sizes(*app.images))
            snapshot.pictures.push_back(
                {known.key, static_cast<std::uint32_t>(known.width), static_cast<std::uint32_t>(known.height)});
        app.vault_state.picture_sizes_saved = sizes_now;
    }
    if (entries_prepared) {
        snapshot.entries = std::move(prepared->body);
    } else if (how == IndexSave::last) {
        snapshot.index = std::make_shared<const VaultIndex>(std::exchange(app.index, VaultIndex{}));
    } else {
        snapshot.entries = encode_index_entries(app.index);
    }
    // The search filters are kept for folder vaults, whose entries lie under the root.
    // A search index that lacks the stored filters no scan took in yet keeps the body the file
    // had, when it kept one outside; so does an empty one (a vault being closed lets go of its
    // search first) and a large one, or it is left out.
    if (on_disk) snapshot.search_as_before = !search_holds_stored_filters(app.search) || app.search.entries().empty();
    if (on_disk && how == IndexSave::last) {
        snapshot.search_index = std::make_shared<const SearchIndex>(std::exchange(app.search, SearchIndex{}));
    } else if (on_disk && app.search.entries().size() > share.search_entries) {
        snapshot.search_as_before = true;
    } else if (on_disk) {
        snapshot.search = encode_search_section(app.search, snapshot.root);
    }
    IndexTarget target = std::monostate{};
    if (!on_disk) {
        target = VaultPathTarget{std::string(kSealedIndexPath)};
    } else if (std::optional<std::filesystem::path> path = index_file_path(*app.vault_path)) {
        target = *path;
    }
    std::optional<std::filesystem::path> key = target_key(app.fs.get(), target);
    if (!key) return;
    if (!app.vault_state.index_body_keys) app.vault_state.index_body_keys = std::make_shared<IndexBodyKeys>();
    // Where each section's body goes should the encoder keep it outside the file.
    std::vector<std::pair<std::uint64_t, IndexTarget>> body_targets;
    for (std::uint64_t id : {kIndexEntriesRecord, PICTURE_SECTION_ID, SEARCH_SECTION_ID})
        body_targets.emplace_back(id, index_body_path(*app.vault_path, id, on_disk));
    // The writer encodes the file, then queues the bodies kept outside it before the file
    // that names them.
    auto held = std::make_shared<std::optional<IndexFileSnapshot>>(std::move(snapshot));
    auto job = [fs = app.fs, body_targets = std::move(body_targets), target = std::move(target),
                keys = app.vault_state.index_body_keys, held = std::move(held)]() -> Result<void> {
        if (!*held) return {};
        IndexFileSnapshot taken = std::move(**held);
        held->reset();
        std::vector<std::uint64_t> before;
        std::optional<std::vector<IndexRecord>> records;
        {
            std::lock_guard<std::mutex> lock(keys->lock);
            before = keys->keys;
            records = keys->records;
        }
        if (!records) {
            records.emplace();
            if (taken.search_as_before) *records = outside_records_on_disk(target, taken.root);
        }
        EncodedIndexFile file = encode_index_snapshot(std::move(taken), before, *records);
        {
            std::lock_guard<std::mutex> lock(keys->lock);
            keys->keys = file.outside_keys;
            keys->records = std::move(file.outside_records);
        }
        for (auto& [body_key, bytes] : file.new_bodies) {
            for (const auto& [id, body_target] : body_targets) {
                if (id == body_key) queue_index_write(fs, body_target, std::move(bytes));
            }
        }
        queue_index_write(fs, target, std::move(file.bytes));
        return {};
    };
    queue_state_write(std::move(*key), false, std::move(job));
}

void queue_index_write(std::shared_ptr<Fs> fs, const IndexTarget& target, std::string bytes) {
    std::optional<std::filesystem::path> key = target_key(fs.get(), target);
    if (!key) return;
    queue_state_write(std::move(*key), false,
                      [fs = std::move(fs), target, bytes = std::move(bytes)]() -> Result<void> {
                          write_index_target(fs, target, bytes);
                          return {};
                      });
}

}  // namespace tavrik
