#include "core/vault/index_body.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/vault/note_path.h"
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

// One entry, or none at the first damage.
std::optional<std::pair<std::string, NoteEntry>> read_entry(BodyReader& in,
                                                            const std::vector<std::string_view>& table) {
    auto table_text = [&]() -> std::optional<std::string> {
        auto at = in.number();
        if (!at || *at >= table.size()) return std::nullopt;
        return std::string(table[*at]);
    };
    auto path = in.text();
    auto modified = in.number();
    auto size = in.number();
    auto flags = in.number();
    if (!path || !modified || !size || !flags) return std::nullopt;
    NoteEntry entry;
    entry.stamp = FileStamp{*modified, *size};
    entry.has_waypoint = (*flags & kHasWaypoint) != 0;
    // Each tag and link takes a byte at least, so a damaged count reserves no more than is left.
    auto room = [&](std::uint64_t count) { return static_cast<std::size_t>(std::min<std::uint64_t>(count, in.body.size() - in.pos)); };
    auto tags = in.number();
    if (!tags) return std::nullopt;
    entry.tags.reserve(room(*tags));
    for (std::uint64_t i = 0; i < *tags; ++i) {
        auto tag = table_text();
        if (!tag) return std::nullopt;
        entry.tags.push_back(std::move(*tag));
    }
    auto links = in.number();
    if (!links) return std::nullopt;
    entry.links.reserve(room(*links));
    for (std::uint64_t i = 0; i < *links; ++i) {
        auto link = in.text();
        if (!link) return std::nullopt;
        entry.links.push_back(std::move(*link));
    }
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
    return std::pair{std::move(*path), std::move(entry)};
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
        // Every entry takes at least six bytes, so a damaged count reserves no more than is there.
        std::size_t room = static_cast<std::size_t>(std::min<std::uint64_t>(*count, body->size() / 6));
        index.paths.reserve(room);
        std::vector<std::pair<std::string, NoteEntry>> entries;
        entries.reserve(room);
        for (std::uint64_t i = 0; i < *count; ++i) {
            auto read = read_entry(in, *table);
            if (!read) break;
            entries.emplace_back(std::move(read->first), std::move(read->second));
        }
        index_insert_all(index, std::move(entries));
    }
    // The tag lists hold exactly the loaded entries' tags.
    index.dirty = false;
}

}  // namespace tavrik
