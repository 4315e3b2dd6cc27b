// Any bytes into each plugin record reader: whatever reads is written, the writer never
// fails on it, and the written text reads back to the same record and writes identically.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "plugin/grants_file.h"
#include "plugin/signature_file.h"
#include "plugin/signers_file.h"
#include "plugin/store_file.h"

using namespace tavrik;

namespace {

void require(bool ok) {
    if (!ok) std::abort();
}

// read(text) -> write -> read -> equal and write -> same text. `same` compares records
// (the store compares texts, as a NaN never equals itself).
template <typename Read, typename Write, typename Same>
void round_trip(std::string_view text, Read read, Write write, Same same) {
    auto first = read(text);
    if (!first) return;
    auto written = write(*first);
    require(written.ok());
    auto second = read(*written);
    require(second.ok());
    require(same(*first, *second));
    auto again = write(*second);
    require(again.ok() && *again == *written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto equal = [](const auto& a, const auto& b) { return a == b; };

    auto grants = parse_grants(text);
    if (grants) {
        auto written = grants_text(grants.value());
        require(written.ok());
        auto back = parse_grants(*written);
        require(back.ok() && back.value() == grants.value());
        require(*grants_text(back.value()) == *written);
    } else {
        (void)grants.error().render();
    }

    round_trip(text, parse_store, store_text, [](const Store&, const Store&) { return true; });
    // The straight reading of a store gives what the reading through the document gives, or
    // leaves the text to it.
    if (auto straight = read_store_straight(text)) {
        auto document = parse_store_through_document(text);
        require(document.ok());
        auto a = store_text(*straight);
        auto b = store_text(*document);
        require(a.ok() && b.ok() && *a == *b);
    }
    round_trip(text, parse_signers_log, signers_text, equal);

    auto signature = read_signature_file(text);
    if (signature) {
        if (const auto* record = std::get_if<Signatures>(&*signature)) {
            auto written = signatures_text(*record);
            require(written.ok());
            auto back = read_signature_file(*written);
            require(back.ok() && std::get<Signatures>(*back) == *record);
        }
    }
    return 0;
}
