// Kept undo files arrive from disk and by sync: whatever they hold, restoring one and then
// undoing and redoing everything must not fault, and must keep the selections inside the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/document/document.h"
#include "core/document/undo_json.h"
#include "shared/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Input: the note's text, a NUL byte, then the kept history.
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find('\0');
    if (split == std::string_view::npos) return 0;
    std::string_view text = input.substr(0, split);
    if (!tavrik::is_utf8(text)) return 0;
    auto value = nlohmann::json::parse(input.substr(split + 1), nullptr, false);
    if (value.is_discarded()) return 0;

    tavrik::Document doc(text);
    tavrik::restore_undo(doc, value);
    auto check = [&] {
        for (const auto& s : doc.selections()) {
            if (s.end() > doc.len_chars()) __builtin_trap();
        }
    };
    while (doc.undo()) check();
    while (doc.redo()) check();
    (void)doc.undo_to_json().dump();
    return 0;
}
