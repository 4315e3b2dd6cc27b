#include "crdt/page_doc.h"

#include <algorithm>

#include "crdt/text_edit.h"
#include "crdt/update_codec.h"
#include "shared/common_ends.h"
#include "shared/diff_sequences.h"
#include "shared/utf8.h"

namespace tavrik::crdt {
namespace {

StateVector version_or_empty(std::span<const std::uint8_t> version) {
    auto sv = decode_state_vector(version);
    return sv ? std::move(sv.value()) : StateVector{};
}

std::size_t utf16_units(std::span<const std::uint32_t> code_points) {
    std::size_t n = 0;
    for (std::uint32_t c : code_points) n += c >= 0x10000 ? 2 : 1;
    return n;
}

std::vector<std::uint32_t> code_points_of(std::string_view text) {
    std::vector<std::uint32_t> out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(next_utf8(text, i));
    return out;
}

std::u16string utf16_from_code_points(std::span<const std::uint32_t> code_points) {
    std::u16string out;
    for (std::uint32_t c : code_points) append_utf16(out, c);
    return out;
}

// UTF-16 units of valid UTF-8: one per character, two for those past U+FFFF.
std::size_t utf16_units_of(std::string_view utf8) {
    std::size_t n = 0;
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        n += (b & 0xC0) != 0x80;
        n += b >= 0xF0;
    }
    return n;
}

}  // namespace

PageDoc new_page_doc() {
    PageDoc page;
    page.doc.client_id = new_client_id();
    return page;
}

Result<PageDoc> load_page_snapshot(std::span<const std::uint8_t> bytes) {
    PageDoc page = new_page_doc();
    if (auto imported = import_update(page, bytes); !imported) return std::move(imported).take_error();
    return page;
}

Result<void> import_update(PageDoc& page, std::span<const std::uint8_t> update) {
    if (update.empty()) return {};
    auto decoded = decode_update(update);
    if (!decoded) return std::move(decoded).take_error();
    page.text.reset();
    Transaction txn;
    begin_transaction(page.doc, txn, false);
    apply_update(page.doc, std::move(decoded.value()));
    end_transaction(page.doc);
    return {};
}

std::string page_text(const PageDoc& page) {
    if (!page.text) {
        auto it = page.doc.roots.find(kPageTextName);
        page.text = it == page.doc.roots.end() ? std::string() : text_of(*it->second);
    }
    return *page.text;
}

std::vector<std::uint8_t> page_version(const PageDoc& page) { return encode_state_vector(state_vector(page.doc)); }

std::vector<std::uint8_t> export_since(const PageDoc& page, std::span<const std::uint8_t> version) {
    return encode_update(page.doc, version_or_empty(version));
}

std::vector<std::uint8_t> page_snapshot(const PageDoc& page) { return encode_update(page.doc, {}); }

bool replace_page_text(PageDoc& page, std::string_view text, std::chrono::milliseconds deadline) {
    page_text(page);
    const std::string& old_text = *page.text;
    // The old text is valid UTF-8, so the new one is when the part between the common ends is.
    std::string lossy;
    std::string_view target = text;
    CommonEnds ends = common_utf8_ends(old_text, target);
    if (!is_utf8(target.substr(ends.prefix, target.size() - ends.prefix - ends.suffix))) {
        lossy = lossy_utf8(text);
        target = lossy;
        ends = common_utf8_ends(old_text, target);
    }
    const auto [prefix, suffix] = ends;
    if (prefix == old_text.size() && prefix == target.size()) return false;
    const auto a = code_points_of(std::string_view(old_text).substr(prefix, old_text.size() - prefix - suffix));
    const auto b = code_points_of(std::string_view(target).substr(prefix, target.size() - prefix - suffix));
    const auto runs = diff_sequences(a, b, DiffClock::now() + deadline);

    Doc& doc = page.doc;
    Transaction txn;
    begin_transaction(doc, txn, true);
    TextWalker walker(doc, root_type(doc, kPageTextName));
    walker.advance(utf16_units_of(std::string_view(old_text).substr(0, prefix)));
    std::size_t i = 0, j = 0;
    for (const DiffRun& run : runs) {
        const std::span<const std::uint32_t> from_a(a.data() + i, run.kind == DiffKind::Insert ? 0 : run.count);
        switch (run.kind) {
        case DiffKind::Equal: walker.advance(utf16_units(from_a)); i += run.count; j += run.count; break;
        case DiffKind::Delete: walker.erase(utf16_units(from_a)); i += run.count; break;
        case DiffKind::Insert:
            walker.insert(utf16_from_code_points(std::span<const std::uint32_t>(b.data() + j, run.count)));
            j += run.count;
            break;
        }
    }
    end_transaction(doc);
    // Whole characters were edited, so the text is the target now.
    page.text = std::string(target);
    return true;
}

bool edit_page_text(PageDoc& page, std::span<const PageEdit> edits) {
    const std::string old_text = page_text(page);
    std::string text;
    std::size_t at = 0;
    bool any = false;
    for (const PageEdit& e : edits) {
        if (e.from < at || e.to < e.from || e.to > old_text.size()) return false;
        any = any || e.to > e.from || !e.text.empty();
        at = e.to;
    }
    if (!any) return false;
    Doc& doc = page.doc;
    Transaction txn;
    begin_transaction(doc, txn, true);
    TextWalker walker(doc, root_type(doc, kPageTextName));
    at = 0;
    for (const PageEdit& e : edits) {
        const std::string_view view(old_text);
        walker.advance(utf16_units_of(view.substr(at, e.from - at)));
        walker.erase(utf16_units_of(view.substr(e.from, e.to - e.from)));
        const std::string inserted = is_utf8(e.text) ? e.text : lossy_utf8(e.text);
        walker.insert(utf16_from_code_points(code_points_of(inserted)));
        text.append(view.substr(at, e.from - at));
        text += inserted;
        at = e.to;
    }
    end_transaction(doc);
    text.append(std::string_view(old_text).substr(at));
    page.text = std::move(text);
    return true;
}

bool covers(std::span<const std::uint8_t> version, const PageDoc& page) {
    const StateVector sv = version_or_empty(version);
    for (const auto& [client, clock] : state_vector(page.doc)) {
        auto it = sv.find(client);
        if (it == sv.end() || it->second < clock) return false;
    }
    if (!page.doc.pending.empty() || !page.doc.pending_deletes.empty()) return false;
    return delete_set_of_store(page.doc).empty();
}

}  // namespace tavrik::crdt
