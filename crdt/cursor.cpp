#include "crdt/cursor.h"

#include "crdt/lib0_codec.h"

namespace tavrik::crdt {
namespace {

// Characters that start in the first `units` units of s.
std::size_t chars_in(std::u16string_view s, std::size_t units) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < units && i < s.size(); ++i) {
        if (!(is_low_surrogate(s[i]) && i > 0 && is_high_surrogate(s[i - 1]))) ++n;
    }
    if (units > 0 && units < s.size() && is_high_surrogate(s[units - 1]) && is_low_surrogate(s[units])) --n;
    return n;
}

const TypeNode* text_type(const PageDoc& page) {
    auto it = page.doc.roots.find(kPageTextName);
    return it == page.doc.roots.end() ? nullptr : it->second.get();
}

std::vector<std::uint8_t> encode_cursor(Id id, std::int64_t assoc) {
    Lib0Writer out;
    out.var_uint(0);
    out.var_uint(id.client);
    out.var_uint(id.clock);
    out.var_int(assoc);
    return out.take();
}

}  // namespace

std::vector<std::uint8_t> make_cursor(const PageDoc& page, CharIdx position) {
    const TypeNode* type = text_type(page);
    if (!type) return {};
    std::size_t chars = 0;
    const Item* last = nullptr;
    for (const Item* item = type->start; item; item = item->right) {
        if (item->is_deleted() || item->content.kind != ContentKind::String) continue;
        const std::u16string& s = item->content.text;
        const std::size_t here = chars_in(s, s.size());
        if (position.value < chars + here) {
            // The unit where character `position` starts.
            std::size_t unit = 0, seen = 0;
            for (; unit < s.size(); ++unit) {
                if (is_low_surrogate(s[unit]) && unit > 0 && is_high_surrogate(s[unit - 1])) continue;
                if (seen++ == position.value - chars) break;
            }
            return encode_cursor({item->id.client, item->id.clock + unit}, 0);
        }
        chars += here;
        last = item;
    }
    if (!last) return {};
    return encode_cursor(last->last_id(), -1);
}

std::optional<CharIdx> resolve_cursor(const PageDoc& page, std::span<const std::uint8_t> cursor) {
    if (cursor.empty()) return std::nullopt;
    Lib0Reader in(cursor);
    std::uint64_t tag = 0;
    if (!in.var_uint(tag)) return std::nullopt;
    Id id;
    std::string_view name;
    if (tag == 0 || tag == 2) {
        if (!in.var_uint(id.client) || !in.var_uint(id.clock)) return std::nullopt;
    } else if (tag == 1) {
        if (!in.var_string(name)) return std::nullopt;
    } else {
        return std::nullopt;
    }
    std::int64_t assoc = 0;
    if (!in.at_end() && !in.var_int(assoc)) return std::nullopt;

    const TypeNode* type = text_type(page);
    if (tag == 2) return std::nullopt;  // attached to a nested type, never to the page's text
    if (tag == 1) {
        if (name != kPageTextName) return std::nullopt;
        if (assoc < 0 || !type) return CharIdx(0);
        std::size_t n = 0;
        for (const Item* item = type->start; item; item = item->right) {
            if (!item->is_deleted() && item->content.kind == ContentKind::String) {
                n += chars_in(item->content.text, item->content.text.size());
            }
        }
        return CharIdx(n);
    }
    if (client_state(page.doc, id.client) <= id.clock) return std::nullopt;
    const Structs& structs = page.doc.clients.at(id.client);
    const Item* right = structs[find_struct_index(structs, id.clock)].get();
    if (right->kind != StructKind::Item || right->parent != type || !type) return std::nullopt;
    std::size_t position = 0;
    if (!right->is_deleted() && right->content.kind == ContentKind::String) {
        const std::size_t diff = id.clock - right->id.clock + (assoc >= 0 ? 0 : 1);
        position = chars_in(right->content.text, diff);
    }
    for (const Item* item = right->left; item; item = item->left) {
        if (!item->is_deleted() && item->content.kind == ContentKind::String) {
            position += chars_in(item->content.text, item->content.text.size());
        }
    }
    return CharIdx(position);
}

}  // namespace tavrik::crdt
