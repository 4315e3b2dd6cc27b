#pragma once
// A note with the editor's table fields, written with markers: "^" a caret, "«" an anchor and
// "»" a head.

#include <optional>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "editor/table/table_model.h"

namespace tavrik::test {

struct Marked {
    std::string text;
    std::vector<Selection> selections;
};

inline Marked parse_marked(std::string_view s) {
    Marked m;
    std::size_t chars = 0;
    std::optional<std::size_t> anchor, head;
    for (std::size_t i = 0; i < s.size();) {
        if (s.substr(i, 1) == "^") {
            m.selections.push_back(Selection::caret(CharIdx(chars)));
            i += 1;
        } else if (s.substr(i, 2) == "«") {
            anchor = chars;
            i += 2;
        } else if (s.substr(i, 2) == "»") {
            head = chars;
            i += 2;
        } else {
            if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++chars;
            m.text += s[i++];
        }
        if (anchor && head) {
            m.selections.push_back(Selection{CharIdx(*anchor), CharIdx(*head), std::nullopt});
            anchor.reset();
            head.reset();
        }
    }
    return m;
}

// The text with its selections marked the same way (carets "^", ranges "«…»" by position).
inline std::string marked(const Document& doc) {
    std::string text = doc.rope().to_string();
    std::vector<std::pair<std::size_t, std::string>> marks;
    for (const auto& s : doc.selections()) {
        if (s.is_empty()) marks.push_back({s.head.value, "^"});
        else {
            marks.push_back({s.anchor.value, "«"});
            marks.push_back({s.head.value, "»"});
        }
    }
    std::string out;
    std::size_t chars = 0;
    auto flush = [&](std::size_t at) {
        for (const auto& [pos, mark] : marks)
            if (pos == at) out += mark;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            flush(chars);
            ++chars;
        }
        out += text[i];
    }
    flush(chars);
    return out;
}

struct TableFixture {
    Document doc;
    std::vector<TableRange> ranges;
    bool parse_current = true;
    std::optional<LastTableEdit> last;
    std::optional<LineIdx> pending;
    bool reveal = false;

    explicit TableFixture(std::string_view text) : doc(parse_marked(text).text) {
        auto m = parse_marked(text);
        if (!m.selections.empty()) doc.set_selections(m.selections, 0);
        reparse();
    }
    // What the editor's parse does after an edit.
    void reparse() { ranges = collect_table_ranges(*doc.parsed()); }
    TableContext ctx() { return TableContext{doc, ranges, parse_current, last, pending, reveal}; }
    std::string text() const { return doc.rope().to_string(); }
    std::string shown() const { return marked(doc); }
};

}  // namespace tavrik::test
