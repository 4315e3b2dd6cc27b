// What the editor's line engine shows each line as must be what CommonMark reads it as. Random
// runs of the editor's own commands over small notes, then both views of every line compared:
// front matter, heading, code, table, rule, list item or paragraph with its list depth, quote
// with its depth. Outside quotes, a line compares the depth the layout indents it by: an item's
// own line by its depth, its other lines (paragraphs, lazy lines, headings, rules and code)
// under the text of the item the record names; a table line, drawn at the note's edge, the
// depth its written indentation gives.
//
// Quoted lines compare their quote depth only, on purpose: the line engine draws everything
// inside a quote as quoted text, lists included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/commonmark/event.h"
#include "core/document/document.h"
#include "core/document/item_fence.h"
#include "core/document/line_prefix.h"
#include "core/text/rope.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

// One line's block: kind F front matter, H heading, C code, T table, R rule, L list item (its
// marker stands on the line), P paragraph or other text, Q quoted; B blank lines are not
// compared. Depth counts the list items holding the line, or the quote levels for Q.
struct LineBlock {
    char kind = 'B';
    int depth = 0;
    friend bool operator==(const LineBlock&, const LineBlock&) = default;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (true) {
        std::size_t nl = text.find('\n', at);
        if (nl == std::string::npos) {
            out.push_back(text.substr(at));
            break;
        }
        out.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    return out;
}

bool blank(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; });
}

// Display column of character `chars` of a line, tabs to stops of four.
std::size_t column_of(std::string_view line, std::size_t chars) {
    std::size_t col = 0;
    for (std::size_t i = 0; i < chars && i < line.size(); ++i) col = line[i] == '\t' ? (col / 4 + 1) * 4 : col + 1;
    return col;
}

std::size_t indent_columns(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() && (line[n] == ' ' || line[n] == '\t')) ++n;
    return column_of(line, n);
}

// Where an item's text starts: behind the marker and its blanks, or one column behind the
// marker when five or more blanks follow it (they then start indented code).
std::size_t content_start(std::string_view line, std::size_t marker_end) {
    std::size_t i = marker_end;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return i;
}

std::size_t content_column(std::string_view line, std::size_t marker_start, std::size_t marker_end) {
    std::size_t marker_chars = marker_end;
    while (marker_chars > marker_start && (line[marker_chars - 1] == ' ' || line[marker_chars - 1] == '\t')) --marker_chars;
    const std::size_t after_marker = column_of(line, marker_chars);
    const std::size_t text = content_start(line, marker_chars);
    if (text == line.size()) return after_marker + 1;
    const std::size_t col = column_of(line, text);
    return col - after_marker >= 5 ? after_marker + 1 : col;
}

// A list marker with nothing behind it ("-", "2)"), which the prefix reader leaves out.
bool bare_marker(std::string_view rest) {
    std::size_t i = 0;
    while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
    std::string_view t = rest.substr(i);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (t == "-" || t == "*" || t == "+") return true;
    std::size_t d = 0;
    while (d < t.size() && d < 9 && t[d] >= '0' && t[d] <= '9') ++d;
    return d > 0 && d + 1 == t.size() && (t[d] == '.' || t[d] == ')');
}

// The front matter's last line, when the note opens with one.
std::optional<std::size_t> front_matter_end(const std::vector<std::string>& lines) {
    auto trimmed = [](std::string s) {
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
        return s;
    };
    if (lines.size() < 2 || trimmed(lines[0]) != "---") return std::nullopt;
    for (std::size_t l = 1; l < lines.size(); ++l) {
        const std::string t = trimmed(lines[l]);
        if (t == "---" || t == "...") return l;
    }
    return std::nullopt;
}

// The editor's view: the line engine's kind of each line, and for lines outside quotes the list
// depth a reader of the editor sees: a line standing under an item's text belongs to that item.
std::vector<LineBlock> editor_view(const Document& doc) {
    const std::string text = doc.rope().to_string();
    const std::vector<std::string> lines = lines_of(text);
    std::shared_ptr<const ParsedLines> parsed = doc.parsed();
    std::vector<LineBlock> out(lines.size());
    struct Open {
        std::size_t content_col;
        bool empty_start = false;  // the item's own line holds nothing but its marker
    };
    std::vector<Open> items;
    bool after_empty_start = false;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const ParsedLine& rec = l < parsed->size() ? (*parsed)[l] : ParsedLine{};
        const std::string& line = lines[l];
        LineBlock& b = out[l];
        switch (rec.kind) {
            case LineKind::FrontMatterLine: b.kind = 'F'; items.clear(); continue;
            case LineKind::Quote: b.kind = 'Q'; break;
            case LineKind::Heading:
            case LineKind::SetextUnderline: b.kind = 'H'; break;
            case LineKind::Fence:
            case LineKind::Code: b.kind = 'C'; break;
            case LineKind::TableLine: b.kind = 'T'; break;
            case LineKind::Rule: b.kind = 'R'; break;
            case LineKind::ListItem: b.kind = 'L'; break;
            case LineKind::Plain: b.kind = blank(line) ? 'B' : 'P'; break;
        }
        if (b.kind == 'B') {
            // An item that starts with an empty line ends at a blank line (an item may begin
            // with at most one blank line).
            if (after_empty_start && !items.empty() && items.back().empty_start) items.pop_back();
            after_empty_start = false;
            continue;
        }
        after_empty_start = false;
        const bool code_body = rec.kind == LineKind::Code && rec.role.code == RoleCode::FenceBody;
        // A lazy continuation line is drawn as far in as the item's text.
        const std::size_t indent = indent_columns(line) + rec.lazy_columns;
        if (!code_body)
            while (!items.empty() && indent < items.back().content_col) items.pop_back();
        b.depth = static_cast<int>(items.size());
        if (b.kind == 'Q') {
            b.depth = rec.quote.depth;
            continue;
        }
        // The layout stands a line of an item under the text of the item its record names, as
        // deep as that item.
        if (b.kind == 'P' || b.kind == 'H' || b.kind == 'C' || b.kind == 'R') {
            if (rec.quote.depth == 0) b.depth = rec.list_depth;
            continue;
        }
        if (b.kind == 'L') {
            // Markers in a row ("- 1. x", "- > - x", "- -") are items inside items, all drawn as
            // markers by the line engine.
            std::size_t from = 0;
            bool first = true;
            while (true) {
                const std::string_view rest = std::string_view(line).substr(from);
                const LinePrefix p = line_prefix(rest);
                if (p.list && p.quote_depth == 0) {
                    const std::size_t text_col =
                        content_column(line, from + p.list->marker_start, from + p.list->marker_end);
                    const std::size_t next = content_start(line, from + p.list->marker_end);
                    items.push_back({text_col, next == line.size()});
                    b.depth += 1;
                    first = false;
                    // Five blanks or more behind a marker start indented code, not an item.
                    if (p.task || column_of(line, next) > text_col) break;
                    from = next;
                    continue;
                }
                if (p.quote_depth > 0 && !first) {
                    from += p.quote_end;
                    continue;
                }
                if (bare_marker(rest)) {
                    const std::size_t marker = content_start(line, from);
                    std::size_t width = 0;
                    while (marker + width < line.size() && line[marker + width] != ' ' && line[marker + width] != '\t') ++width;
                    items.push_back({column_of(line, marker) + width + 1, true});
                    b.depth += 1;
                }
                break;
            }
            after_empty_start = !items.empty() && items.back().empty_start;
            // The layout indents an item's line, outside quotes, by the list depth the parse
            // gives it: that is the depth drawn.
            if (rec.quote.depth == 0 && rec.list_depth > 0) b.depth = rec.list_depth;
        }
    }
    return out;
}

// CommonMark's view, from the parser's events over the body after the front matter.
std::vector<LineBlock> commonmark_view(const std::string& text) {
    const std::vector<std::string> lines = lines_of(text);
    std::vector<LineBlock> out(lines.size());
    std::vector<std::size_t> starts;
    std::size_t at = 0;
    for (const std::string& line : lines) {
        starts.push_back(at);
        at += line.size() + 1;
    }
    std::size_t first_body = 0;
    if (std::optional<std::size_t> end = front_matter_end(lines)) {
        for (std::size_t l = 0; l <= *end; ++l) out[l].kind = 'F';
        first_body = *end + 1;
    }
    if (first_body >= lines.size()) return out;
    const std::size_t body = starts[first_body];
    const std::string body_text = text.substr(body);
    std::vector<int> items(lines.size()), quotes(lines.size());
    std::vector<char> leaf(lines.size(), 0);
    std::vector<bool> item_start(lines.size());
    // The outer of a quote and an item that start on a line decides what the line shows as.
    std::vector<char> outer(lines.size(), 0);
    auto line_of = [&](std::size_t byte) {
        return static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), byte) - starts.begin()) - 1;
    };
    // The lines whose text the range touches.
    auto each_line = [&](commonmark::ByteRange r, auto&& f) {
        const std::size_t s = body + r.start, e = body + std::max(r.end, r.start + 1) - 1;
        for (std::size_t l = line_of(s); l <= line_of(e) && l < lines.size(); ++l) {
            if (starts[l] + lines[l].size() < s && !lines[l].empty()) continue;
            f(l);
        }
    };
    // The options the line engine parses with.
    commonmark::Options options;
    options.tables = options.footnotes = options.strikethrough = options.tasklists = options.wikilinks = true;
    options.math = true;
    commonmark::Parser parser(body_text, options);
    for (const commonmark::Event& ev : parser) {
        if (ev.kind == commonmark::EventKind::Rule) {
            each_line(ev.range, [&](std::size_t l) { leaf[l] = 'R'; });
            continue;
        }
        if (ev.kind != commonmark::EventKind::Start) continue;
        using commonmark::TagKind;
        switch (ev.tag.kind) {
            case TagKind::Item:
                item_start[line_of(body + ev.range.start)] = true;
                if (!outer[line_of(body + ev.range.start)]) outer[line_of(body + ev.range.start)] = 'L';
                each_line(ev.range, [&](std::size_t l) { ++items[l]; });
                break;
            case TagKind::BlockQuote:
                each_line(ev.range, [&](std::size_t l) {
                    ++quotes[l];
                    if (!outer[l]) outer[l] = 'Q';
                });
                break;
            case TagKind::Heading: each_line(ev.range, [&](std::size_t l) { leaf[l] = 'H'; }); break;
            case TagKind::CodeBlock: each_line(ev.range, [&](std::size_t l) { leaf[l] = 'C'; }); break;
            case TagKind::Table: each_line(ev.range, [&](std::size_t l) { leaf[l] = 'T'; }); break;
            default: break;
        }
    }
    for (std::size_t l = first_body; l < lines.size(); ++l) {
        LineBlock& b = out[l];
        if (outer[l] == 'Q') {
            b = {'Q', quotes[l]};
        } else if (item_start[l]) {
            b = {'L', items[l]};
        } else if (quotes[l] > 0) {
            b = {'Q', quotes[l]};
        } else if (leaf[l]) {
            b = {leaf[l], items[l]};
        } else if (!blank(lines[l])) {
            b = {'P', items[l]};
        }
    }
    return out;
}

std::string show(const std::string& text, const std::vector<LineBlock>& editor, const std::vector<LineBlock>& cm) {
    std::ostringstream out;
    const std::vector<std::string> lines = lines_of(text);
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const bool differ = editor[l].kind != 'B' && cm[l].kind != 'B' &&
                            (editor[l].kind != cm[l].kind || (editor[l].depth >= 0 && editor[l].depth != cm[l].depth));
        out << (differ ? "!! " : "   ") << "editor "
            << editor[l].kind << editor[l].depth << "  commonmark " << cm[l].kind << cm[l].depth << "  |" << lines[l]
            << "\n";
    }
    return out.str();
}

// The first line where the two views differ, blank lines aside.
std::optional<std::size_t> disagreement(const Document& doc) {
    const std::string text = doc.rope().to_string();
    const std::vector<LineBlock> editor = editor_view(doc), cm = commonmark_view(text);
    for (std::size_t l = 0; l < editor.size(); ++l) {
        if (editor[l].kind == 'B' || cm[l].kind == 'B') continue;
        if (editor[l].kind != cm[l].kind) return l;
        if (editor[l].depth >= 0 && editor[l].depth != cm[l].depth) return l;
    }
    return std::nullopt;
}

std::string report(const Document& doc) {
    const std::string text = doc.rope().to_string();
    return show(text, editor_view(doc), commonmark_view(text));
}

// The person's commands, as the editor's key handler and command runner call them.
struct Runner {
    std::mt19937 rng;
    bool use_spaces = false;
    std::uint8_t width = 4;

    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); }

    std::string run_one(Document& doc) {
        static const char* const words[] = {"alpha", "b", "- ", "1. ", "> ", "# ", "x ", "```", "|", " ", "-", "2) ", "*"};
        // Typed a key at a time, as a person writes them, with the editor's fence rule after
        // each backtick or tilde.
        static const char* const typed[] = {"| a | b |", "|---|---|", "| 1 | 2 |", "* * *", "- - -", "```", "~~~", "\t- ", "  - "};
        static const char* const pastes[] = {"one\ntwo", "- a\n- b", "> q\nr", "```\ncode\n```", "a\n\nb", "| a | b |\n| - | - |\n| 1 | 2 |", "  - in\nout"};
        const std::size_t len = doc.len_chars().value;
        switch (pick(18)) {
            case 16:
            case 17: {
                const std::string w = typed[pick(std::size(typed))];
                for (char c : w) {
                    doc.insert_text(std::string(1, c));
                    if (c == '`' || c == '~') open_fence_in_item(doc);
                }
                return "type keys \"" + w + "\"";
            }
            case 0: {
                const CharIdx at(pick(len + 1));
                doc.set_selection(Selection::caret(at));
                return "caret " + std::to_string(at.value);
            }
            case 1:
            case 2:
            case 3: {
                const std::string w = words[pick(std::size(words))];
                doc.insert_text(w);
                return "type \"" + w + "\"";
            }
            case 4:
            case 5: doc.insert_newline(true); return "Enter";
            case 6: doc.backspace(DeleteUnit::grapheme); return "Backspace";
            case 7: doc.indent(use_spaces, width); return "Tab";
            case 8: doc.outdent(use_spaces, width); return "Shift+Tab";
            case 9: doc.toggle_line_prefix("- "); return "bullet list";
            case 10: doc.toggle_numbered_list(); return "numbered list";
            case 11: doc.toggle_task(); return "task";
            case 12: doc.toggle_line_prefix("> "); return "quote";
            case 13: {
                const unsigned level = 1 + static_cast<unsigned>(pick(3));
                doc.set_heading(level);
                return "heading " + std::to_string(level);
            }
            case 14: {
                if (pick(2) == 0) {
                    doc.toggle_marker("`");
                    return "inline code";
                }
                doc.insert_block("```\n" + doc.selected_text() + "\n```");
                return "code block";
            }
            default: {
                const std::string p = pastes[pick(std::size(pastes))];
                doc.paste(p);
                std::string shown = p;
                for (std::size_t at; (at = shown.find('\n')) != std::string::npos;) shown.replace(at, 1, "\\n");
                return "paste \"" + shown + "\"";
            }
        }
    }
};

constexpr const char* kStartNotes[] = {
    "",
    "alpha",
    "- alpha",
    "- alpha\n- beta",
    "1. one\n2. two",
    "> quoted\n> more",
    "- [ ] task",
    "# Title\n\ntext",
    "---\ntitle: x\n---\nbody",
    "- a\n  - b\n    - c",
    "```\ncode\n```",
    "para\n\n- item\n\nafter",
    "| a | b |\n|---|---|\n| 1 | 2 |",
    "- a\n\t- b\n- c",
    "- a\n    - b\n        - c",
    "* * *\n- item",
    "- item\n  ```\n  code\n  ```",
};

// Cases the random runs found, kept as they were met: each left a line the editor drew
// outside a list item while CommonMark read it inside.
TEST(MarkupMeaning, FoundCasesAgree) {
    auto caret_after = [](std::string_view marked_before) {
        return [marked_before](Document& d) {
            const std::string text = d.rope().to_string();
            d.set_selection(Selection::caret(CharIdx(utf8_char_count(text.substr(0, text.find(marked_before))))));
        };
    };
    struct Case {
        const char* name;
        const char* start;
        std::vector<std::function<void(Document&)>> steps;
        const char* text;
    };
    const Case cases[] = {
        {"typing after an ended list", "- alpha",
         {[](Document& d) { d.set_selection(Selection::caret(d.len_chars())); },
          [](Document& d) { d.insert_newline(true); }, [](Document& d) { d.insert_newline(true); },
          [](Document& d) { d.insert_text("after"); }},
         "- alpha\n\nafter"},
        {"lines pasted at an item's end", "- alpha",
         {[](Document& d) { d.set_selection(Selection::caret(d.len_chars())); },
          [](Document& d) { d.paste("one\ntwo"); }},
         "- alphaone\ntwo"},
        {"Enter inside the next item's marker", "1. one\n2. two",
         {caret_after(". two"), [](Document& d) { d.insert_newline(true); }}, "1. one\n2\n. two"},
        {"the bullet taken off the second item", "- alpha\n- beta",
         {caret_after("beta"), [](Document& d) { d.toggle_line_prefix("- "); }}, "- alpha\nbeta"},
        {"a continuation outdented", "- alpha\n  more",
         {caret_after("more"), [](Document& d) { d.outdent(true, 2); }}, "- alpha\nmore"},
        {"a nested item quoted", "- a\n  - b\n    - c",
         {caret_after("- b"), [](Document& d) { d.toggle_line_prefix("> "); }}, "- a\n  > - b\n    - c"},
        {"a marker typed behind a marker", "",
         {[](Document& d) { d.toggle_numbered_list(); }, [](Document& d) { d.insert_text("2) -"); }}, "1. 2) -"},
    };
    for (const Case& c : cases) {
        Document doc(c.start);
        for (const auto& step : c.steps) step(doc);
        EXPECT_EQ(doc.rope().to_string(), c.text) << c.name;
        EXPECT_EQ(disagreement(doc), std::nullopt) << c.name << "\n" << report(doc);
    }
}

TEST(MarkupMeaning, EditorAndCommonMarkAgreeAfterRandomEditing) {
    constexpr int kRuns = 3000;
    constexpr int kSteps = 12;
    Runner runner{std::mt19937(97)};
    int failures = 0;
    for (int run = 0; run < kRuns && failures < 60; ++run) {
        const std::string start = kStartNotes[runner.pick(std::size(kStartNotes))];
        Document doc(start);
        doc.set_selection(Selection::caret(CharIdx(runner.pick(doc.len_chars().value + 1))));
        const int mode = static_cast<int>(runner.pick(3));
        runner.use_spaces = mode != 0;
        runner.width = mode == 1 ? 2 : 4;
        std::string steps;
        for (int s = 0; s < kSteps; ++s) {
            steps += runner.run_one(doc) + "; ";
            if (disagreement(doc)) {
                std::string shown = start;
                for (std::size_t at; (at = shown.find('\n')) != std::string::npos;) shown.replace(at, 1, "\\n");
                ADD_FAILURE() << "run " << run << " from \"" << shown << "\" (" << (runner.use_spaces ? "spaces " : "tabs ")
                              << int(runner.width) << "): " << steps << "\n"
                              << report(doc);
                ++failures;
                break;
            }
        }
    }
}

}  // namespace
}  // namespace tavrik
