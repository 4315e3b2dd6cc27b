#pragma once
// Writes parser events as HTML: the CommonMark reference output, plus the markup of the
// extensions (tables with alignment styles, task check boxes, footnotes, strikethrough,
// math, wiki links).

#include <span>
#include <string>
#include <string_view>

#include "core/commonmark/event.h"

namespace tavrik::commonmark {

// Streams events into `out`; feed every event of one document, in order.
class HtmlWriter {
public:
    explicit HtmlWriter(std::string& out) : out_(out) {}
    void write(const Event& event);

private:
    struct State;
    std::string& out_;
    int table_cell_index_ = 0;
    bool in_table_head_ = false;
    bool in_non_writing_ = false;
    int image_depth_ = 0;
    std::vector<Alignment> alignments_;
    std::vector<bool> list_tight_;
    bool end_newline_ = true;
};

void write_html(std::string& out, std::span<const Event> events);
std::string render_html(std::string_view markdown, Options options);

// "&", "<", ">" and '"' as character references.
void escape_html(std::string& out, std::string_view text);
// A URL as an attribute value: unsafe bytes percent-encoded, "&" and "'" escaped.
void escape_href(std::string& out, std::string_view url);

}  // namespace tavrik::commonmark
