#include "core/text/text_change.h"

#include <cassert>

#include "shared/utf8.h"

namespace tavrik {

namespace {

CharIdx carry(CharIdx pos, const std::vector<TextChange>& changes, bool end_rule) {
    std::ptrdiff_t shift = 0;
    for (const auto& c : changes) {
        if (pos < c.from) break;
        if (end_rule && c.is_insertion() && pos == c.from) break;
        if (pos < c.to) {
            pos = c.from;
            break;
        }
        shift += change_shift(c);
    }
    return CharIdx(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(pos.value) + shift));
}

}  // namespace

std::ptrdiff_t change_shift(const TextChange& change) {
    return static_cast<std::ptrdiff_t>(utf8_char_count(change.text)) -
           static_cast<std::ptrdiff_t>(change.to - change.from);
}

std::size_t change_text_bytes(const UndoTxn& txn) {
    std::size_t n = 0;
    for (const auto& c : txn.changes) n += c.text.size();
    for (const auto& c : txn.inverse) n += c.text.size();
    return n;
}

CharIdx carry_start(CharIdx pos, const std::vector<TextChange>& changes) {
    return carry(pos, changes, false);
}

CharIdx carry_end(CharIdx pos, const std::vector<TextChange>& changes) {
    return carry(pos, changes, true);
}

std::vector<Selection> carry_selections(const std::vector<Selection>& selections,
                                        const std::vector<TextChange>& changes) {
    std::vector<Selection> out;
    out.reserve(selections.size());
    for (const auto& s : selections) {
        out.push_back(
            Selection{carry_start(s.anchor, changes), carry_start(s.head, changes), std::nullopt});
    }
    return out;
}

std::vector<Selection> settle_selections(const std::vector<std::optional<Selection>>& planned,
                                         const std::vector<Selection>& old,
                                         const std::vector<TextChange>& changes) {
    assert(planned.size() == old.size());
    std::vector<Selection> out;
    out.reserve(planned.size());
    for (std::size_t i = 0; i < planned.size(); ++i) {
        if (planned[i]) {
            out.push_back(*planned[i]);
        } else {
            out.push_back(Selection{carry_start(old[i].anchor, changes),
                                    carry_start(old[i].head, changes), std::nullopt});
        }
    }
    return out;
}

std::pair<CharIdx, CharIdx> map_range_through_changes(CharIdx start, CharIdx end,
                                                      const std::vector<TextChange>& changes) {
    if (start == end) {
        CharIdx p = carry_end(start, changes);
        return {p, p};
    }
    return {carry_start(start, changes), carry_end(end, changes)};
}

}  // namespace tavrik
