// The state database and the varints under it: never crash, and what decodes re-encodes to
// a file that decodes the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fs/prefix_varint.h"
#include "fs/state_db.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto db = tavrik::decode_state_db(bytes);
    if (tavrik::decode_state_db(tavrik::encode_state_db(db)) != db) std::abort();
    for (std::size_t pos = 0; pos < size;) {
        auto v = tavrik::decode_varint(bytes, pos);
        if (!v) break;
        std::string again;
        tavrik::encode_varint(again, v->value);
        if (tavrik::decode_varint(again, 0)->value != v->value) std::abort();
        pos = v->end;
    }
    return 0;
}
