#pragma once
// The index file of a vault: for a folder vault a copy in the configuration home,
// "indexes/{16 hex digits of the FNV-1a hash of the vault path}.tdx"; for a vault whose files
// are not on disk (an encrypted vault) ".tavrik/index.tdx" inside the vault. Bodies of
// 128 KiB or more are kept in files of their own beside it, named by their key, and written
// once.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/search/picture_sizes.h"
#include "core/search/search_index.h"
#include "core/vault/index_body.h"
#include "core/vault/vault_index.h"
#include "fs/index_file.h"

namespace tavrik {

class Fs;
struct App;

inline constexpr std::string_view kSealedRootLabel = "this vault";
inline constexpr std::string_view kSealedIndexPath = ".tavrik/index.tdx";
inline constexpr std::uint64_t kOutsideBodyThreshold = 131'072;

std::optional<std::filesystem::path> index_file_path(const std::filesystem::path& vault);
// The file's bytes after queued state-file writes settled; empty when it is missing.
std::string read_index_bytes(const std::filesystem::path& index_file);

// Where a file of the index goes: through the vault's file system, on disk, or nowhere.
struct VaultPathTarget {
    std::string path;
};
using IndexTarget = std::variant<std::monostate, VaultPathTarget, std::filesystem::path>;

// Where the body with this key is kept outside the index file.
IndexTarget index_body_path(const std::filesystem::path& vault, std::uint64_t key, bool on_disk);

// Always an index: bytes for another root, or damaged ones, give an empty one. Bodies kept
// outside the file are read from their own files (through fs when the vault is not on disk);
// a missing or changed one leaves its section out.
VaultIndex index_from_bytes(std::string_view bytes, std::string_view root_text, const std::filesystem::path& vault,
                            Fs* fs = nullptr);

struct EncodedIndexFile {
    std::string bytes;
    // Bodies kept outside the file: every key, and the bytes of those not written before.
    std::vector<std::uint64_t> outside_keys;
    std::vector<std::pair<std::uint64_t, std::string>> new_bodies;
    std::vector<IndexRecord> outside_records;  // the file's record of each kept outside
};
// The index, the picture sizes (as full paths) and the search filters (by full path) an index
// file kept, from one decoding of the bytes; all empty for other roots or damaged bytes.
// Search filters kept in a body of their own are not read here: the reader reads them, and
// checks them against the file's record, when the first search scan asks.
struct IndexFileParts {
    VaultIndex index;
    std::vector<DecodedPictureSize> picture_sizes;
    std::unordered_map<std::string, StoredFilter> stored_filters;
    StoredFiltersReader stored_filters_reader;
};
IndexFileParts index_parts_from_bytes(std::string_view bytes, std::string_view root_text,
                                      const std::filesystem::path& vault, Fs* fs = nullptr);

// The entries of a folder vault's index file, decoded after its other parts: the file's bytes
// and its table of records, kept until then.
struct IndexEntriesLater {
    std::unique_ptr<const std::string> bytes;
    DecodedIndex decoded;  // views into *bytes
    std::filesystem::path vault;
};
// As index_parts_from_bytes less the index, whose entries `later` holds when the file has
// them: a large vault's first frame does without them.
IndexFileParts index_parts_but_entries(std::unique_ptr<const std::string> bytes, std::string_view root_text,
                                       const std::filesystem::path& vault, std::optional<IndexEntriesLater>& later);
// The bytes of the entries' body the file's record gives; 0 when it has none.
std::uint64_t entries_body_length(const IndexEntriesLater& later);
// The index of those entries, as index_parts_from_bytes would give it.
VaultIndex index_entries_later(IndexEntriesLater later);

// The keys of the bodies the last encoding kept outside the file, and the file's records of
// them; read and replaced by the writer thread that encodes the next one. No records until a
// file was written this session: the one on disk then tells.
struct IndexBodyKeys {
    std::mutex lock;
    std::vector<std::uint64_t> keys;
    std::optional<std::vector<IndexRecord>> records;
};

// The most entries, and search entries, whose sections a save encodes on the UI thread (the
// entries take about 0.36 us each in a release build): a larger index waits for entries a scan
// worker encoded (or for the last save), and its search section keeps the body the file had,
// or is left out.
inline constexpr std::size_t kFrameIndexEntries = 10'000;
inline constexpr std::size_t kFrameSearchEntries = 10'000;
struct IndexFrameShare {
    std::size_t entries = kFrameIndexEntries;
    std::size_t search_entries = kFrameSearchEntries;
};

// The entries section of an index as encode_index_entries gives it, encoded off the UI thread
// for the index of that generation and size.
struct PreparedIndexEntries {
    IndexEntriesBody body;
    std::uint64_t generation = 0;
    std::size_t entries = 0;
};

// What the index file is encoded from, taken on the UI thread: the entries already encoded
// and the other sections' inputs; the state-file writer encodes the file from it.
struct IndexFileSnapshot {
    std::string root;
    IndexEntriesBody entries;
    std::vector<KnownPictureSize> pictures;
    std::optional<IndexSection> search;
    // The search section as the file written before kept it outside, its body file left as it
    // is; `search` stands in when that file kept none outside.
    bool search_as_before = false;
    // Handed over whole (the last save before quitting): the entries, and the search filters
    // when search_index is set, are encoded from these by the writer instead.
    std::shared_ptr<const VaultIndex> index;
    std::shared_ptr<const SearchIndex> search_index;
};
// `records_before`: the records of the bodies the file written before kept outside.
EncodedIndexFile encode_index_snapshot(IndexFileSnapshot snapshot, const std::vector<std::uint64_t>& written_before,
                                       const std::vector<IndexRecord>& records_before = {});

// Writes the open vault's index file when the index or its picture sizes changed since; never
// in a preview. The file is encoded and written on the state-file writer's thread. A last save
// (quitting) hands the index and the search filters to that thread whole, leaving both empty
// here, so not even the entries are encoded on this one; wait_for_state_writes then waits for
// the file. Another save encodes on this thread no more than `share` allows: an index of more
// entries with none encoded for it stays dirty and unsaved, and a larger search index (or one
// whose stored filters no scan took in yet) keeps the search body the file had.
enum class IndexSave { keep, last };
void save_index(App& app, IndexSave how = IndexSave::keep, IndexFrameShare share = {});
// Queues the bytes on the state-file writer (also from a job running there); a failed write
// is logged at warn level and not reported otherwise: the index is a cache.
void queue_index_write(std::shared_ptr<Fs> fs, const IndexTarget& target, std::string bytes);

}  // namespace tavrik
