// Imports, versions and cursors of a page document from arbitrary bytes: the first byte picks
// a split, the rest is imported as two updates into a document with text. A refused import
// leaves the document as it was; whatever is imported exports and reloads.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "crdt/cursor.h"
#include "crdt/page_doc.h"

using namespace tavrik;
using namespace tavrik::crdt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    const std::size_t cut = rest.empty() ? 0 : data[0] % (rest.size() + 1);
    PageDoc page;
    page.doc.client_id = 1;
    replace_page_text(page, "fuzz 😀 text");
    for (auto part : {rest.first(cut), rest.subspan(cut)}) {
        const std::vector<std::uint8_t> before = page_snapshot(page);
        if (!import_update(page, part).ok() && page_snapshot(page) != before) __builtin_trap();
        (void)covers(part, page);
        (void)export_since(page, part);
        (void)resolve_cursor(page, part);
    }
    auto again = load_page_snapshot(page_snapshot(page));
    if (!again.ok() || page_text(*again) != page_text(page)) __builtin_trap();
    const auto cursor = make_cursor(page, CharIdx(data[0] % 16));
    (void)resolve_cursor(page, cursor);
    replace_page_text(page, "after");
    return 0;
}
