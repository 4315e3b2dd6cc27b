// The index file container: any bytes, read as an index file of the root "/v", never read
// outside the file, and every section body's string table is read safely.
#include <cstdint>
#include <string_view>

#include "fs/index_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto index = tavrik::decode_index(bytes, "/v");
    if (!index) return 0;
    for (const auto& record : index->records) {
        const std::string_view outside = bytes.substr(0, 16);
        if (tavrik::outside_body_digest(*index, record.id, outside.size()))
            index->outside.push_back({record.id, std::string(outside)});
        auto body = tavrik::find_section(*index, record.id);
        if (!body) continue;
        std::size_t cursor = 0;
        (void)tavrik::read_string_table(*body, cursor);
    }
    return 0;
}
