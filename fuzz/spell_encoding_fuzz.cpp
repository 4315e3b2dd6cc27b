// The SET-line search and every decoder on arbitrary bytes: no crash, always valid UTF-8.

#include "shared/utf8.h"
#include "spell/dictionary_file.h"
#include "spell/text_encoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string found = tavrik::dictionary_encoding(bytes);
    if (!tavrik::is_utf8(tavrik::decode_with_bom(bytes, found))) std::abort();
    static const std::set<std::string_view> encodings = [] {
        std::set<std::string_view> all;
        for (const auto& entry : tavrik::encoding_labels()) all.insert(entry.encoding);
        return all;
    }();
    // The first byte picks an encoding, the rest is decoded in it.
    if (size == 0) return 0;
    auto it = encodings.begin();
    std::advance(it, data[0] % encodings.size());
    if (!tavrik::is_utf8(tavrik::decode_bytes(bytes.substr(1), *it))) std::abort();
    return 0;
}
