#include "core/search/search_section.h"

#include "core/vault/note_path.h"
#include "fs/prefix_varint.h"
#include "shared/utf8.h"

namespace tavrik {

std::optional<SectionEntries> open_section_entries(const DecodedIndex& index, std::uint64_t id,
                                                   std::uint64_t version) {
    const auto body = find_section(index, id);
    if (!body) return std::nullopt;
    std::size_t cursor = 0;
    if (!read_string_table(*body, cursor)) return std::nullopt;
    const IndexRecord* record = nullptr;
    for (const IndexRecord& r : index.records) {
        if (r.id == id) {
            record = &r;
            break;
        }
    }
    if (!record || record->version != version) return std::nullopt;
    const auto count = decode_varint(*body, cursor);
    if (!count) return std::nullopt;
    return SectionEntries{*body, count->end, count->value};
}

IndexSection encode_search_section(const SearchIndex& index, std::string_view root) {
    IndexSection section;
    section.id = SEARCH_SECTION_ID;
    section.version = SEARCH_SECTION_VERSION;
    section.may_keep_outside = true;
    std::string body;
    std::uint64_t count = 0;
    for (const auto& [key, slot] : index.entries()) {
        if (!slot.entry.time) continue;
        const auto rel = path_below(*slot.key, root);
        if (!rel || rel->empty()) continue;
        const std::string text = vault::lossy_utf8(*rel);
        ++count;
        encode_varint(body, text.size());
        body += text;
        encode_varint(body, slot.entry.time->modified);
        encode_varint(body, slot.entry.time->size);
        encode_varint(body, slot.entry.filter.words.size());
        for (std::uint64_t w : slot.entry.filter.words) encode_varint(body, w);
    }
    encode_varint(section.bytes, count);
    section.bytes += body;
    return section;
}

std::unordered_map<std::string, StoredFilter> decode_search_section(const DecodedIndex& index,
                                                                    std::string_view root) {
    std::unordered_map<std::string, StoredFilter> out;
    const auto section = open_section_entries(index, SEARCH_SECTION_ID, SEARCH_SECTION_VERSION);
    if (!section) return out;
    const std::string_view body = section->body;
    std::size_t cursor = section->cursor;
    for (std::uint64_t i = 0; i < section->count; ++i) {
        const auto path = decode_prefixed(body, cursor);
        if (!path || !is_utf8(path->bytes)) break;
        const auto modified = decode_varint(body, path->end);
        if (!modified) break;
        const auto size = decode_varint(body, modified->end);
        if (!size) break;
        const auto words = decode_varint(body, size->end);
        if (!words || words->value < 1 || words->value > 1024) break;
        StoredFilter filter;
        filter.time = EntryTime{modified->value, size->value};
        std::size_t at = words->end;
        bool whole = true;
        for (std::uint64_t w = 0; w < words->value; ++w) {
            const auto word = decode_varint(body, at);
            if (!word) {
                whole = false;
                break;
            }
            filter.words.push_back(word->value);
            at = word->end;
        }
        if (!whole) break;
        cursor = at;
        out.insert_or_assign(path_key(path_under(root, path->bytes)), std::move(filter));
    }
    return out;
}

}  // namespace tavrik
