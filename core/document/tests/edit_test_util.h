#pragma once
// Texts with selection markers, so editing cases read as before -> after:
// "|" is a caret, "«" an anchor and "»" a head ("«ab»" selects forward, "»ab«" backward);
// "\\|" is a literal pipe, for table rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/document/document.h"
#include "shared/utf8.h"

namespace tavrik::test {

struct Marked {
    std::string text;
    std::vector<Selection> selections;
};

inline Marked parse_marked(std::string_view s) {
    static const std::string kAnchor = "«", kHead = "»";
    Marked m;
    std::size_t chars = 0;
    std::optional<std::size_t> anchor, head;
    for (std::size_t i = 0; i < s.size();) {
        if (s.substr(i).starts_with("\\|")) {
            m.text += '|';
            ++chars;
            i += 2;
        } else if (s[i] == '|') {
            m.selections.push_back(Selection::caret(CharIdx(chars)));
            ++i;
        } else if (s.substr(i).starts_with(kAnchor) || s.substr(i).starts_with(kHead)) {
            bool is_anchor = s.substr(i).starts_with(kAnchor);
            (is_anchor ? anchor : head) = chars;
            i += kAnchor.size();
            if (anchor && head) {
                m.selections.push_back(Selection{CharIdx(*anchor), CharIdx(*head), std::nullopt});
                anchor.reset();
                head.reset();
            }
        } else {
            m.text += s[i];
            if (!is_utf8_continuation(s[i])) ++chars;
            ++i;
        }
    }
    if (m.selections.empty()) m.selections.push_back(Selection::caret(CharIdx(0)));
    return m;
}

inline Document marked_doc(std::string_view s) {
    Marked m = parse_marked(s);
    Document doc(m.text);
    doc.set_selections(m.selections, 0);
    return doc;
}

inline std::string render_marked(const Document& doc) {
    std::string text = doc.rope().to_string();
    std::vector<std::tuple<std::size_t, std::size_t, std::string>> marks;
    const auto& sels = doc.selections();
    for (std::size_t i = 0; i < sels.size(); ++i) {
        const Selection& s = sels[i];
        if (s.is_empty()) {
            marks.emplace_back(s.head.value, 2 * i, "|");
        } else {
            bool fwd = !s.is_backward();
            marks.emplace_back(s.start().value, 2 * i, fwd ? "«" : "»");
            marks.emplace_back(s.end().value, 2 * i + 1, fwd ? "»" : "«");
        }
    }
    std::sort(marks.begin(), marks.end());
    std::string out;
    std::size_t chars = 0, m = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        bool boundary = i == text.size() || !is_utf8_continuation(text[i]);
        if (boundary) {
            while (m < marks.size() && std::get<0>(marks[m]) == chars)
                out += std::get<2>(marks[m++]);
            ++chars;
        }
        if (i < text.size()) out += text[i] == '|' ? std::string("\\|") : std::string(1, text[i]);
    }
    return out;
}

struct EditCase {
    std::string name;
    std::string before;
    std::function<void(Document&)> command;
    std::string after;
};

// Runs each case, checks the result, then checks that one undo restores text and selections.
inline void run_edit_cases(const std::vector<EditCase>& cases) {
    for (const auto& c : cases) {
        Document doc = marked_doc(c.before);
        std::string start = render_marked(doc);
        std::size_t steps = doc.undo_stack().size();
        c.command(doc);
        EXPECT_EQ(render_marked(doc), c.after) << c.name;
        if (doc.undo_stack().size() > steps) {
            EXPECT_EQ(doc.undo_stack().size(), steps + 1) << c.name;
            doc.undo();
            EXPECT_EQ(render_marked(doc), start) << c.name << " (undo)";
        } else {
            EXPECT_EQ(render_marked(doc), start) << c.name << " (no step, no change)";
        }
    }
}

// Colour tags as the document writes them, short so that the cases stay readable.
inline const std::string R = "<span style=\"color: red\">";
inline const std::string B = "<span style=\"color: blue\">";
inline const std::string E = "</span>";

}  // namespace tavrik::test
