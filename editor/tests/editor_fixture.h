#pragma once
// A note editor over a text with "‸" marking carets (and "«" "»" a selection), a monospace
// layout that wraps raw lines at a fixed number of characters, and a frame context.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/document/edit_text.h"
#include "editor/model/drawn_languages.h"
#include "editor/model/line_layout.h"
#include "editor/model/note_editor.h"
#include "editor/parse/fold_regions.h"
#include "editor/parse/parse_note.h"

namespace tavrik::test {

// Each character is 10 points wide; rows wrap after `width` characters at a blank when there
// is one, else anywhere; the blanks at a wrap stay on the row.
class MonoLayout final : public LineLayout {
public:
    explicit MonoLayout(std::size_t width = 1000) : width_(width) {}
    std::shared_ptr<const LaidLine> lay_out(const NoteEditor& editor, LineIdx line) override {
        ++calls;
        std::u32string s;
        std::string raw = line_text(editor.doc.rope(), line);
        for (std::size_t i = 0; i < raw.size();) {
            unsigned char c = static_cast<unsigned char>(raw[i]);
            std::size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            s.push_back(U'x');
            i += n;
        }
        for (std::size_t i = 0, k = 0; i < raw.size(); ++k) {
            s[k] = static_cast<unsigned char>(raw[i]) < 0x80 ? raw[i] : U'x';
            unsigned char c = static_cast<unsigned char>(raw[i]);
            i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        }
        auto out = std::make_shared<LaidLine>();
        std::size_t start = 0;
        while (true) {
            std::size_t end = s.size();
            if (end - start > width_) {
                end = start + width_;
                // Keep blanks that follow on this row, and break after the last blank.
                std::size_t j = end;
                while (j < s.size() && s[j] == U' ') ++j;
                if (j > end) {
                    end = j;
                } else {
                    std::size_t b = end;
                    while (b > start && s[b - 1] != U' ') --b;
                    if (b > start) end = b;
                }
            }
            LaidRow row;
            row.first = start;
            row.count = end - start;
            for (std::size_t c = 0; c <= row.count; ++c) row.caret_x.push_back(10.0f * c);
            out->rows.push_back(std::move(row));
            if (end >= s.size()) break;
            start = end;
        }
        return out;
    }
    std::size_t calls = 0;

private:
    std::size_t width_;
};

// Text with "‸" for carets and "«" (anchor) and "»" (head) around a selection.
inline Document doc_with_marks(const std::string& marked) {
    std::string text;
    std::vector<Selection> sels;
    std::optional<std::size_t> open_at, close_at;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < marked.size();) {
        std::string_view rest = std::string_view(marked).substr(i);
        if (rest.starts_with("\u2038")) {
            sels.push_back(Selection::caret(CharIdx(chars)));
            i += 3;
            continue;
        }
        bool is_open = rest.starts_with("\u00ab"), is_close = rest.starts_with("\u00bb");
        if (is_open || is_close) {
            (is_open ? open_at : close_at) = chars;
            if (open_at && close_at) {
                sels.push_back(Selection{CharIdx(*open_at), CharIdx(*close_at), std::nullopt});
                open_at.reset();
                close_at.reset();
            }
            i += 2;
            continue;
        }
        text += marked[i];
        if ((static_cast<unsigned char>(marked[i]) & 0xC0) != 0x80) ++chars;
        ++i;
    }
    Document doc(text);
    if (!sels.empty()) {
        std::sort(sels.begin(), sels.end(), [](const Selection& a, const Selection& b) { return a.start() < b.start(); });
        doc.set_selections(sels, 0);
    }
    return doc;
}

// The text with the selections marked back in ("«" at the anchor, "»" at the head).
inline std::string marked(const Document& doc) {
    std::string text = doc.rope().to_string();
    std::vector<std::pair<std::size_t, std::string>> marks;
    for (const Selection& s : doc.selections()) {
        if (s.is_empty()) {
            marks.emplace_back(s.head.value, "\u2038");
        } else {
            marks.emplace_back(s.anchor.value, "\u00ab");
            marks.emplace_back(s.head.value, "\u00bb");
        }
    }
    std::stable_sort(marks.begin(), marks.end(), [](auto& a, auto& b) { return a.first > b.first; });
    Rope r(text);
    for (auto& [at, m] : marks) text.insert(r.char_to_byte(CharIdx(at)).value, m);
    return text;
}

// Renderers for "mermaid" and, unless asked not to, "math", names compared without case.
class TestRenderers final : public DrawnLanguages {
public:
    explicit TestRenderers(bool math = true) : math_(math) {}
    bool has_renderer(std::string_view language) const override {
        std::string l(language);
        for (char& c : l) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return l == "mermaid" || (math_ && l == "math");
    }
    std::uint64_t generation() const override { return 1; }

private:
    bool math_;
};

struct EditorFixture {
    NoteEditor editor;
    EditorParams params;
    MonoLayout layout;
    EditorOutput output;
    std::unique_ptr<NoteEditorContext> ctx;

    explicit EditorFixture(const std::string& marked_text, std::size_t wrap = 1000)
        : editor(new_note_editor(doc_with_marks(marked_text), 7)), layout(wrap) {
        ctx = std::make_unique<NoteEditorContext>(NoteEditorContext{params, layout, output, 0.0});
        parse_note(editor, params);
    }
    std::string text() const { return editor.doc.rope().to_string(); }
    std::string marks() const { return marked(editor.doc); }
};

}  // namespace tavrik::test
