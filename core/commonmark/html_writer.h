#pragma once
// Writes parser events as HTML: the CommonMark reference output, plus the markup of the
// extensions (tables with alignment styles, task check boxes, footnotes, strikethrough,
// math, wiki links).

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/commonmark/event.h"

namespace tavrik::commonmark {

// Streams events into `out`; feed every event of one document, in order.
class HtmlWriter {
public:
    explicit HtmlWriter(std::string& out) : out_(out) {}
    void write(const Event& event);

private:
    void newline_if_needed();
    void start(const Event& event);
    void end(const Event& event);
    std::size_t footnote_number(std::string_view label);

    std::string& out_;
    std::vector<Alignment> alignments_;
    std::size_t cell_index_ = 0;
    bool in_table_head_ = false;
    int image_depth_ = 0;  // inside an image only text reaches the alt attribute
    std::unordered_map<std::string, std::size_t> footnotes_;
    std::vector<Str> image_titles_;
};

void write_html(std::string& out, std::span<const Event> events);
std::string render_html(std::string_view markdown, Options options);

// "&", "<", ">" and '"' as character references.
void escape_html(std::string& out, std::string_view text);
// A URL as an attribute value: unsafe bytes percent-encoded, "&" and "'" escaped.
void escape_href(std::string& out, std::string_view url);

}  // namespace tavrik::commonmark
