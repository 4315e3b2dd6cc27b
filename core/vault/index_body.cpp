#include "core/vault/index_body.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "core/vault/note_path.h"
#include "core/vault/vault_scan.h"
#include "fs/prefix_varint.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

constexpr std::uint64_t kHasColor = 1 << 0;
constexpr std::uint64_t kHasIcon = 1 << 1;
constexpr std::uint64_t kHasTitle = 1 << 2;
constexpr std::uint64_t kHasWaypoint = 1 << 3;
constexpr std::uint64_t kHasFrontMatter = 1 << 4;

bool written(const NoteEntry& entry) { return entry.stamp && !entry.edited && entry.path; }

// Reads numbers and texts from a body; every read checks the remaining length.
struct BodyReader {
    std::string_view body;
    std::size_t pos = 0;

    std::optional<std::uint64_t> number() {
        auto n = decode_varint(body, pos);
        if (!n) return std::nullopt;
        pos = n->end;
        return n->value;
    }
    std::optional<std::string> text() {
        auto t = decode_prefixed(body, pos);
        if (!t || !is_utf8(t->bytes)) return std::nullopt;
        pos = t->end;
        return std::string(t->bytes);
    }
};

std::optional<std::string_view> entries_record(const DecodedIndex& container) {
    for (const IndexRecord& record : container.records) {
        if (record.id != kIndexEntriesRecord) continue;
        if (record.version != kIndexEntriesVersion) return std::nullopt;
        if (record.kept_outside) {
            for (const OutsideBody& outside : container.outside) {
                if (outside.id == kIndexEntriesRecord) return std::string_view(outside.body);
            }
            return std::nullopt;
        }
        if (record.offset > container.blob.size() || record.length > container.blob.size() - record.offset) {
            return std::nullopt;
        }
        return container.blob.substr(record.offset, record.length);
    }
    return std::nullopt;
}

// One entry with its path, or none at the first damage; its tags' table positions are added to
// tag_positions.
std::optional<NoteEntry> read_entry(BodyReader& in, const std::vector<std::string_view>& table,
                                    std::vector<std::size_t>& tag_positions) {
    auto table_text = [&]() -> std::optional<std::string> {
        auto at = in.number();
        if (!at || *at >= table.size()) return std::nullopt;
        return std::string(table[*at]);
    };
    auto path = decode_prefixed(in.body, in.pos);
    if (!path || !is_utf8(path->bytes)) return std::nullopt;
    in.pos = path->end;
    auto modified = in.number();
    auto size = in.number();
    auto flags = in.number();
    if (!modified || !size || !flags) return std::nullopt;
    NoteEntry entry;
    entry.stamp = FileStamp{*modified, *size};
    entry.has_waypoint = (*flags & kHasWaypoint) != 0;
    // Each tag and link takes a byte at least, so a damaged count reserves no more than is left.
    auto room = [&](std::uint64_t count) { return static_cast<std::size_t>(std::min<std::uint64_t>(count, in.body.size() - in.pos)); };
    auto tags = in.number();
    if (!tags) return std::nullopt;
    entry.tags.reserve(room(*tags));
    for (std::uint64_t i = 0; i < *tags; ++i) {
        auto at = in.number();
        if (!at || *at >= table.size()) return std::nullopt;
        entry.tags.emplace_back(table[*at]);
        tag_positions.push_back(static_cast<std::size_t>(*at));
    }
    auto links = in.number();
    if (!links) return std::nullopt;
    entry.links.reserve(room(*links));
    for (std::uint64_t i = 0; i < *links; ++i) {
        auto link = in.text();
        if (!link) return std::nullopt;
        entry.links.push_back(std::move(*link));
    }
    entry.links_digest = link_digest(entry.links);
    entry.links_digested = true;
    if (*flags & kHasColor) {
        if (!(entry.color = table_text())) return std::nullopt;
    }
    if (*flags & kHasIcon) {
        if (!(entry.icon = table_text())) return std::nullopt;
    }
    if (*flags & kHasTitle) {
        if (!(entry.title = in.text())) return std::nullopt;
    }
    if (*flags & kHasFrontMatter) {
        if (!(entry.front_matter = in.text())) return std::nullopt;
    }
    entry.path = std::make_shared<const std::string>(path->bytes);
    return entry;
}

// Moves past one entry as read_entry reads it, copying nothing and leaving the texts' UTF-8
// to read_entry; false at damage.
bool skip_entry(BodyReader& in, std::size_t table_size) {
    auto text = [&] {
        auto t = decode_prefixed(in.body, in.pos);
        if (t) in.pos = t->end;
        return t.has_value();
    };
    auto table_position = [&] {
        auto at = in.number();
        return at && *at < table_size;
    };
    if (!text()) return false;
    auto modified = in.number();
    auto size = in.number();
    auto flags = in.number();
    if (!modified || !size || !flags) return false;
    auto tags = in.number();
    if (!tags) return false;
    for (std::uint64_t i = 0; i < *tags; ++i) {
        if (!table_position()) return false;
    }
    auto links = in.number();
    if (!links) return false;
    for (std::uint64_t i = 0; i < *links; ++i) {
        if (!text()) return false;
    }
    if ((*flags & kHasColor) && !table_position()) return false;
    if ((*flags & kHasIcon) && !table_position()) return false;
    if ((*flags & kHasTitle) && !text()) return false;
    if ((*flags & kHasFrontMatter) && !text()) return false;
    return true;
}

// Entries decoded together on one thread.
constexpr std::size_t kEntriesPerPiece = 2048;
constexpr unsigned kMaxLoadThreads = 8;
// Processors left to the folder listing and link lookup that the start-up reader runs beside
// the decode: on four processors that work, not the decode, is the longer of the two, and the
// decode, held to the pace of one table's inserts, is no slower on one thread fewer.
constexpr unsigned kLeftToTheListing = 1;

struct Piece {
    std::size_t start = 0;  // the first entry's offset in the body
    std::size_t count = 0;  // entries whose layout is whole
    std::vector<NoteEntry> entries;
    std::vector<std::size_t> tag_counts;
    std::vector<std::size_t> tag_positions;
    bool whole = false;  // every entry read
};

// Splits the entries into pieces by a pass that copies nothing, up to the first damage.
std::vector<Piece> split_entries(BodyReader in, std::uint64_t count, std::size_t table_size) {
    std::vector<Piece> pieces;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (i % kEntriesPerPiece == 0) pieces.push_back(Piece{in.pos});
        if (!skip_entry(in, table_size)) break;
        ++pieces.back().count;
    }
    if (!pieces.empty() && pieces.back().count == 0) pieces.pop_back();
    return pieces;
}

void read_piece(Piece& piece, std::string_view body, const std::vector<std::string_view>& table) {
    BodyReader in{body, piece.start};
    try {
        piece.entries.reserve(piece.count);
        piece.tag_counts.reserve(piece.count);
        for (std::size_t i = 0; i < piece.count; ++i) {
            const std::size_t tags_before = piece.tag_positions.size();
            auto entry = read_entry(in, table, piece.tag_positions);
            if (!entry) {
                piece.tag_positions.resize(tags_before);
                return;
            }
            piece.entries.push_back(std::move(*entry));
            piece.tag_counts.push_back(piece.tag_positions.size() - tags_before);
        }
        piece.whole = true;
    } catch (const std::bad_alloc&) {
        // Kept as damage: the entries from here on are left to the scan.
        piece.tag_positions.resize(std::accumulate(piece.tag_counts.begin(), piece.tag_counts.end(), std::size_t{0}));
        piece.tag_counts.resize(piece.entries.size());
    }
}

// Reads the pieces, each stored into the index by the thread that read it, then settles the
// index as the entries in order up to the first piece that did not read whole.
void read_pieces_into(VaultIndex& index, std::vector<Piece>& pieces, std::string_view body,
                      const std::vector<std::string_view>& table) {
    std::vector<std::size_t> firsts;  // each piece's first entry's position among all
    firsts.reserve(pieces.size());
    std::size_t total = 0;
    for (const Piece& piece : pieces) {
        firsts.push_back(total);
        total += piece.count;
    }
    RunFill fill(index, total);
    std::vector<std::size_t> read(pieces.size(), 0);  // entries each piece read
    const std::size_t threads =
        std::min<std::size_t>(std::clamp(logical_processors() - std::min(logical_processors(), kLeftToTheListing), 1u,
                                         kMaxLoadThreads),
                              pieces.size());
    std::atomic<std::size_t> next{0};
    auto work = [&](std::size_t) {
        for (std::size_t p = next.fetch_add(1, std::memory_order_relaxed); p < pieces.size();
             p = next.fetch_add(1, std::memory_order_relaxed)) {
            read_piece(pieces[p], body, table);
            read[p] = pieces[p].entries.size();
            fill.store(firsts[p], std::exchange(pieces[p].entries, {}));
        }
    };
    if (threads <= 1) {
        work(0);
    } else {
        run_chunk_tasks(threads, work, true, spawn_thread);
    }
    std::size_t kept = 0;
    std::size_t tags = 0;
    std::size_t used = 0;  // pieces whose entries are kept
    while (used < pieces.size()) {
        kept += read[used];
        tags += pieces[used].tag_positions.size();
        if (!pieces[used++].whole) break;
    }
    TagPositions positions;
    positions.counts.reserve(kept);
    positions.positions.reserve(tags);
    positions.texts = table;
    for (std::size_t p = 0; p < used; ++p) {
        Piece& piece = pieces[p];
        positions.counts.insert(positions.counts.end(), piece.tag_counts.begin(), piece.tag_counts.end());
        positions.positions.insert(positions.positions.end(), piece.tag_positions.begin(), piece.tag_positions.end());
        piece = Piece{};
    }
    fill.finish(kept, &positions);
}

}  // namespace

IndexEntriesBody encode_index_entries(const VaultIndex& index) {
    IndexEntriesBody out;
    std::uint64_t count = 0;
    for (const auto& [id, entry] : index.entries) count += written(entry) ? 1 : 0;
    encode_varint(out.bytes, count);
    for (const auto& [id, entry] : index.entries) {
        if (!written(entry)) continue;
        encode_prefixed(out.bytes, vault::lossy_utf8(*entry.path));
        encode_varint(out.bytes, entry.stamp->modified_ns);
        encode_varint(out.bytes, entry.stamp->size);
        std::uint64_t flags = (entry.color ? kHasColor : 0u) | (entry.icon ? kHasIcon : 0u) |
                              (entry.title ? kHasTitle : 0u) | (entry.has_waypoint ? kHasWaypoint : 0u) |
                              (entry.front_matter ? kHasFrontMatter : 0u);
        encode_varint(out.bytes, flags);
        encode_varint(out.bytes, entry.tags.size());
        for (const std::string& tag : entry.tags) encode_varint(out.bytes, intern_string(out.strings, tag));
        encode_varint(out.bytes, entry.links.size());
        for (const std::string& link : entry.links) encode_prefixed(out.bytes, link);
        if (entry.color) encode_varint(out.bytes, intern_string(out.strings, *entry.color));
        if (entry.icon) encode_varint(out.bytes, intern_string(out.strings, *entry.icon));
        if (entry.title) encode_prefixed(out.bytes, *entry.title);
        if (entry.front_matter) encode_prefixed(out.bytes, *entry.front_matter);
    }
    return out;
}

void load_index_entries(VaultIndex& index, const DecodedIndex& container) {
    index = VaultIndex{};
    auto body = entries_record(container);
    if (!body) return;
    std::size_t cursor = 0;
    auto table = read_string_table(*body, cursor);
    if (!table) return;
    BodyReader in{*body, cursor};
    auto count = in.number();
    if (count) {
        // Decoded in pieces on several threads, each piece stored by the thread that read it;
        // ids follow file order.
        std::vector<Piece> pieces = split_entries(in, *count, table->size());
        if (!pieces.empty()) read_pieces_into(index, pieces, *body, *table);
    }
    // The tag lists hold exactly the loaded entries' tags.
    index.dirty = false;
}

}  // namespace tavrik
