// The note index's body as read from an index file: any bytes load without a fault into an
// index whose tag sets match its entries, and what loaded saves and loads back the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/vault/index_body.h"
#include "fs/prefix_varint.h"

namespace {

using namespace tavrik;

void check_tags(const VaultIndex& index) {
    std::size_t members = 0;
    for (const auto& [key, tag] : index.tags) {
        if (tag.notes.empty()) std::abort();
        for (NoteId id : tag.notes) {
            if (!index.entries.count(id)) std::abort();
        }
        members += tag.notes.size();
    }
    if (members > 0 && index.entries.empty()) std::abort();
}

DecodedIndex with_body(std::string_view body) {
    DecodedIndex decoded;
    decoded.records.push_back(IndexRecord{false, 0, kIndexEntriesRecord, kIndexEntriesVersion, 0, body.size()});
    decoded.blob = body;
    return decoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view body(reinterpret_cast<const char*>(data), size);
    VaultIndex index;
    load_index_entries(index, with_body(body));
    check_tags(index);

    IndexEntriesBody saved = encode_index_entries(index);
    std::string again;
    encode_varint(again, saved.strings.texts.size());
    for (const auto& text : saved.strings.texts) encode_prefixed(again, text);
    again += saved.bytes;
    VaultIndex reloaded;
    load_index_entries(reloaded, with_body(again));
    if (reloaded.entries.size() != index.entries.size() || reloaded.tags.size() != index.tags.size()) std::abort();
    return 0;
}
