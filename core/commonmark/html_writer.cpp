#include "core/commonmark/html_writer.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/commonmark/scanners.h"

namespace tavrik::commonmark {

namespace {

// The high bit of each byte of the word that is one of & < > "; the lowest one set marks the
// first such byte exactly (a borrow only runs upwards from a true match).
inline std::uint64_t special_bytes(std::uint64_t v) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    auto has = [&](unsigned char c) {
        std::uint64_t x = v ^ (ones * c);
        return (x - ones) & ~x & highs;
    };
    return has('&') | has('<') | has('>') | has('"');
}

// The same with every byte's bit exact: no borrow passes between bytes.
inline std::uint64_t special_bytes_exact(std::uint64_t v) {
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t lows = 0x7F7F7F7F7F7F7F7FULL;
    auto has = [&](unsigned char c) {
        std::uint64_t x = v ^ (ones * c);
        return ~(((x & lows) + lows) | x | lows);
    };
    return has('&') | has('<') | has('>') | has('"');
}

// The first of & < > " in [p, end), or end; the text starts at `begin`.
inline const char* next_special(const char* begin, const char* p, const char* end) {
    static_assert(std::endian::native == std::endian::little);
#if defined(__SSE2__)
    const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'),
                  quot = _mm_set1_epi8('"');
    for (; end - p >= 16; p += 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)),
                                   _mm_or_si128(_mm_cmpeq_epi8(v, gt), _mm_cmpeq_epi8(v, quot)));
        if (auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit)))
            return p + std::countr_zero(mask);
    }
#endif
    for (; end - p >= 8; p += 8) {
        std::uint64_t v;
        std::memcpy(&v, p, 8);
        if (std::uint64_t m = special_bytes(v)) return p + std::countr_zero(m) / 8;
    }
    if (p == end) return end;
    const auto left = static_cast<unsigned>(end - p);  // 1 to 7
    if (end - begin >= 8) {
        // The last eight bytes of the text, the ones before p shifted out.
        std::uint64_t v;
        std::memcpy(&v, end - 8, 8);
        std::uint64_t m = special_bytes_exact(v) >> (8 * (8 - left));
        return m ? p + std::countr_zero(m) / 8 : end;
    }
    for (; p != end; ++p)
        if (*p == '&' || *p == '<' || *p == '>' || *p == '"') return p;
    return end;
}

}  // namespace

void escape_html(std::string& out, std::string_view text) {
    const char* begin = text.data();
    const char* p = begin;
    const char* end = p + text.size();
    const char* run = p;
    while ((p = next_special(begin, p, end)) != end) {
        out.append(run, static_cast<std::size_t>(p - run));
        switch (*p) {
            case '&':
                out.append("&amp;", 5);
                break;
            case '<':
                out.append("&lt;", 4);
                break;
            case '>':
                out.append("&gt;", 4);
                break;
            default:
                out.append("&quot;", 6);
                break;
        }
        run = ++p;
    }
    out.append(run, static_cast<std::size_t>(end - run));
}

void escape_href(std::string& out, std::string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char ch : url) {
        auto c = static_cast<unsigned char>(ch);
        if (detail::is_ascii_alnum(ch) ||
            std::string_view("-_.!~*();/?:@=+$,%#").find(ch) != std::string_view::npos) {
            out += ch;
        } else if (ch == '&') {
            out += "&amp;";
        } else if (ch == '\'') {
            out += "&#x27;";
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

void HtmlWriter::newline_if_needed() {
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
}

std::size_t HtmlWriter::footnote_number(std::string_view label) {
    std::size_t next = footnotes_.size() + 1;
    return footnotes_.emplace(detail::normalize_label(label), next).first->second;
}

void HtmlWriter::write(const Event& e) {
    if (image_depth_ > 0) {
        // Alt text: plain text only.
        switch (e.kind) {
            case EventKind::Start:
                if (e.tag.kind == TagKind::Image) ++image_depth_;
                return;
            case EventKind::End:
                if (e.tag.kind == TagKind::Image && --image_depth_ == 0) {
                    out_ += '"';
                    if (!image_titles_.empty()) {
                        if (!image_titles_.back().empty()) {
                            out_ += " title=\"";
                            escape_html(out_, image_titles_.back());
                            out_ += '"';
                        }
                        image_titles_.pop_back();
                    }
                    out_ += " />";
                }
                return;
            case EventKind::Text:
            case EventKind::Code:
            case EventKind::InlineMath:
            case EventKind::DisplayMath:
                escape_html(out_, e.text);
                return;
            case EventKind::SoftBreak:
            case EventKind::HardBreak:
                out_ += ' ';
                return;
            default:
                return;
        }
    }
    switch (e.kind) {
        case EventKind::Start:
            start(e);
            break;
        case EventKind::End:
            end(e);
            break;
        case EventKind::Text:
            escape_html(out_, e.text);
            break;
        case EventKind::Code:
            out_ += "<code>";
            escape_html(out_, e.text);
            out_ += "</code>";
            break;
        case EventKind::InlineMath:
            out_ += "<span class=\"math math-inline\">";
            escape_html(out_, e.text);
            out_ += "</span>";
            break;
        case EventKind::DisplayMath:
            out_ += "<span class=\"math math-display\">";
            escape_html(out_, e.text);
            out_ += "</span>";
            break;
        case EventKind::Html:
        case EventKind::InlineHtml:
            out_ += e.text.view();
            break;
        case EventKind::FootnoteReference: {
            std::size_t n = footnote_number(e.text);
            out_ += "<sup class=\"footnote-reference\"><a href=\"#";
            escape_html(out_, e.text);
            out_ += "\">";
            out_ += std::to_string(n);
            out_ += "</a></sup>";
            break;
        }
        case EventKind::SoftBreak:
            out_ += '\n';
            break;
        case EventKind::HardBreak:
            out_ += "<br />\n";
            break;
        case EventKind::Rule:
            newline_if_needed();
            out_ += "<hr />\n";
            break;
        case EventKind::TaskListMarker:
            out_ += e.checked ? "<input disabled=\"\" type=\"checkbox\" checked=\"\"/>\n"
                              : "<input disabled=\"\" type=\"checkbox\"/>\n";
            break;
    }
}

namespace {

const char* align_style(Alignment a) {
    switch (a) {
        case Alignment::Left:
            return " style=\"text-align: left\"";
        case Alignment::Center:
            return " style=\"text-align: center\"";
        case Alignment::Right:
            return " style=\"text-align: right\"";
        default:
            return "";
    }
}

}  // namespace

void HtmlWriter::start(const Event& e) {
    const Tag& t = e.tag;
    switch (t.kind) {
        case TagKind::Paragraph:
            newline_if_needed();
            out_ += "<p>";
            break;
        case TagKind::Heading:
            newline_if_needed();
            out_ += "<h";
            out_ += static_cast<char>('0' + t.level);
            out_ += '>';
            break;
        case TagKind::BlockQuote:
            newline_if_needed();
            out_ += "<blockquote>\n";
            break;
        case TagKind::CodeBlock: {
            newline_if_needed();
            std::string_view info = t.info;
            std::size_t sp = info.find_first_of(" \t");
            std::string_view lang = info.substr(0, sp);
            if (lang.empty()) {
                out_ += "<pre><code>";
            } else {
                out_ += "<pre><code class=\"language-";
                escape_html(out_, lang);
                out_ += "\">";
            }
            break;
        }
        case TagKind::HtmlBlock:
            newline_if_needed();
            break;
        case TagKind::List:
            newline_if_needed();
            if (!t.start) {
                out_ += "<ul>\n";
            } else if (*t.start == 1) {
                out_ += "<ol>\n";
            } else {
                out_ += "<ol start=\"";
                out_ += std::to_string(*t.start);
                out_ += "\">\n";
            }
            break;
        case TagKind::Item:
            newline_if_needed();
            out_ += "<li>";
            break;
        case TagKind::FootnoteDefinition: {
            newline_if_needed();
            std::size_t n = footnote_number(t.label);
            out_ += "<div class=\"footnote-definition\" id=\"";
            escape_html(out_, t.label);
            out_ += "\"><sup class=\"footnote-definition-label\">";
            out_ += std::to_string(n);
            out_ += "</sup>\n";
            break;
        }
        case TagKind::Table:
            newline_if_needed();
            alignments_ = t.alignments;
            out_ += "<table>";
            break;
        case TagKind::TableHead:
            in_table_head_ = true;
            cell_index_ = 0;
            out_ += "<thead><tr>";
            break;
        case TagKind::TableRow:
            cell_index_ = 0;
            out_ += "<tr>";
            break;
        case TagKind::TableCell:
            out_ += in_table_head_ ? "<th" : "<td";
            if (cell_index_ < alignments_.size()) out_ += align_style(alignments_[cell_index_]);
            out_ += '>';
            break;
        case TagKind::Emphasis:
            out_ += "<em>";
            break;
        case TagKind::Strong:
            out_ += "<strong>";
            break;
        case TagKind::Strikethrough:
            out_ += "<del>";
            break;
        case TagKind::Link:
            out_ += "<a href=\"";
            if (t.link_type == LinkType::Email) out_ += "mailto:";
            escape_href(out_, t.dest);
            if (!t.title.empty()) {
                out_ += "\" title=\"";
                escape_html(out_, t.title);
            }
            out_ += "\">";
            break;
        case TagKind::Image:
            out_ += "<img src=\"";
            escape_href(out_, t.dest);
            out_ += "\" alt=\"";
            image_titles_.push_back(t.title);
            image_depth_ = 1;
            break;
    }
}

void HtmlWriter::end(const Event& e) {
    switch (e.tag.kind) {
        case TagKind::Paragraph:
            out_ += "</p>\n";
            break;
        case TagKind::Heading:
            out_ += "</h";
            out_ += static_cast<char>('0' + e.tag.level);
            out_ += ">\n";
            break;
        case TagKind::BlockQuote:
            newline_if_needed();
            out_ += "</blockquote>\n";
            break;
        case TagKind::CodeBlock:
            out_ += "</code></pre>\n";
            break;
        case TagKind::HtmlBlock:
            break;
        case TagKind::List:
            newline_if_needed();
            out_ += e.tag.start ? "</ol>\n" : "</ul>\n";
            break;
        case TagKind::Item:
            out_ += "</li>\n";
            break;
        case TagKind::FootnoteDefinition:
            newline_if_needed();
            out_ += "</div>\n";
            break;
        case TagKind::Table:
            out_ += "</tbody></table>\n";
            break;
        case TagKind::TableHead:
            out_ += "</tr></thead><tbody>\n";
            in_table_head_ = false;
            break;
        case TagKind::TableRow:
            out_ += "</tr>\n";
            break;
        case TagKind::TableCell:
            out_ += in_table_head_ ? "</th>" : "</td>";
            ++cell_index_;
            break;
        case TagKind::Emphasis:
            out_ += "</em>";
            break;
        case TagKind::Strong:
            out_ += "</strong>";
            break;
        case TagKind::Strikethrough:
            out_ += "</del>";
            break;
        case TagKind::Link:
            out_ += "</a>";
            break;
        case TagKind::Image:
            break;
    }
}

void write_html(std::string& out, std::span<const Event> events) {
    HtmlWriter w(out);
    for (const Event& e : events) w.write(e);
}

std::string render_html(std::string_view markdown, Options options) {
    std::string out;
    out.reserve(markdown.size() + markdown.size() / 2);
    HtmlWriter w(out);
    Parser p(markdown, options);
    while (const Event* e = p.next_in_place()) w.write(*e);
    return out;
}

}  // namespace tavrik::commonmark
