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
        ++count;
        encode_prefixed(body, vault::lossy_utf8(*rel));
        encode_varint(body, slot.entry.time->modified);
        encode_varint(body, slot.entry.time->size);
        const std::span<const std::uint64_t> words = slot.entry.filter.bits();
        encode_varint(body, words.size());
        for (std::uint64_t w : words) encode_varint(body, w);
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
    read_section_entries(*section, [&](const SectionEntryHead& head) -> std::optional<std::size_t> {
        const auto words = decode_varint(body, head.end);
        if (!words || words->value < 1 || words->value > 1024) return std::nullopt;
        StoredFilter filter;
        filter.time = EntryTime{head.first, head.second};
        std::size_t at = words->end;
        for (std::uint64_t w = 0; w < words->value; ++w) {
            const auto word = decode_varint(body, at);
            if (!word) return std::nullopt;
            filter.words.push_back(word->value);
            at = word->end;
        }
        out.insert_or_assign(path_key(path_under(root, head.path)), std::move(filter));
        return at;
    });
    return out;
}

}  // namespace tavrik
