#include "core/search/picture_sizes.h"

#include "core/search/search_index.h"
#include "core/search/search_section.h"
#include "core/vault/note_path.h"
#include "fs/prefix_varint.h"
#include "shared/utf8.h"

namespace tavrik {

IndexSection encode_picture_sizes(std::string_view root,
                                  const std::vector<KnownPictureSize>& sizes) {
    IndexSection section;
    section.id = PICTURE_SECTION_ID;
    section.version = PICTURE_SECTION_VERSION;
    section.may_keep_outside = false;
    std::string body;
    std::uint64_t count = 0;
    for (const KnownPictureSize& size : sizes) {
        const auto rel = path_below(size.path, root);
        if (!rel || rel->empty()) continue;
        ++count;
        encode_prefixed(body, vault::lossy_utf8(*rel));
        encode_varint(body, size.width);
        encode_varint(body, size.height);
    }
    encode_varint(section.bytes, count);
    section.bytes += body;
    return section;
}

std::vector<DecodedPictureSize> decode_picture_sizes(const DecodedIndex& index,
                                                     std::string_view root) {
    std::vector<DecodedPictureSize> out;
    const auto section = open_section_entries(index, PICTURE_SECTION_ID, PICTURE_SECTION_VERSION);
    if (!section) return out;
    read_section_entries(*section, [&](const SectionEntryHead& head) -> std::optional<std::size_t> {
        if (head.first != 0 && head.second != 0) {
            out.push_back({path_under(root, head.path), static_cast<float>(head.first),
                           static_cast<float>(head.second)});
        }
        return head.end;
    });
    return out;
}

}  // namespace tavrik
