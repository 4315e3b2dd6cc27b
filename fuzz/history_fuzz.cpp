// The history store's readers on untrusted bytes: objects, patches, list and moves lines,
// tidying records and single-file histories. A readable object must survive being written
// back, and a readable patch must never apply past its base.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/history/history_object.h"
#include "core/history/history_tidy.h"
#include "core/history/legacy_history.h"
#include "core/history/note_lineage.h"
#include "core/history/version_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tavrik;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (auto object = decode_object(bytes)) {
        if (decode_object(encode_object(*object)) != object) __builtin_trap();
        if (const auto* patch = object->patch()) {
            // Apply to a base made of the first half of the input.
            (void)apply_patch(bytes.substr(0, size / 2), patch->ops);
        }
    }
    if (auto ops = parse_patch(bytes)) {
        if (parse_patch(encode_patch_ops(*ops)) != ops) __builtin_trap();
    }
    for (std::size_t start = 0; start <= bytes.size();) {
        const std::size_t lf = bytes.find('\n', start);
        const std::string_view line =
            bytes.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
        (void)parse_list_line(line);
        (void)parse_move_line(line);
        if (lf == std::string_view::npos) break;
        start = lf + 1;
    }
    (void)thin_list_text(bytes, 1'000'000'000);
    (void)parse_tidy_record(bytes);
    (void)read_legacy_history(bytes);
    return 0;
}
