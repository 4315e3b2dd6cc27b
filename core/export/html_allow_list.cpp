#include "core/export/page_safety.h"

#include <gumbo.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_set>
#include <vector>

#include "core/commonmark/html_writer.h"
#include "core/export/markup_reading.h"
#include "core/markdown/unicode_text.h"
#include "shared/utf8.h"

namespace tavrik {

using markup::lower;
using markup::lowered;
using markup::read_tag;
using markup::Tag;

namespace {

// Elements dropped with everything inside them: script and styles, embedded documents and
// plug-ins, text the browser does not show as the note's content, and form controls.
bool drops_content(std::string_view name) {
    static constexpr std::string_view names[] = {
        "script",   "style",    "template", "iframe", "object",    "embed",    "applet",
        "noscript", "noembed",  "noframes", "xmp",    "plaintext", "textarea", "title",
        "select",   "datalist", "frameset", "frame",  "head",      "meta",     "link",
        "base",     "param",    "canvas",   "svg",    "math",      "portal",   "fencedframe"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

struct AllowedElement {
    std::string_view name;
    std::string_view attributes;  // beyond the global ones, each followed by a blank
};

constexpr AllowedElement ALLOWED[] = {
    {"a", "href "},
    {"abbr", ""},
    {"audio", "src controls preload loop "},
    {"b", ""},
    {"blockquote", ""},
    {"br", ""},
    {"caption", ""},
    {"cite", ""},
    {"code", ""},
    {"dd", ""},
    {"del", ""},
    {"details", "open "},
    {"dfn", ""},
    {"div", ""},
    {"dl", ""},
    {"dt", ""},
    {"em", ""},
    {"figcaption", ""},
    {"figure", ""},
    {"h1", ""},
    {"h2", ""},
    {"h3", ""},
    {"h4", ""},
    {"h5", ""},
    {"h6", ""},
    {"hr", ""},
    {"i", ""},
    {"img", "src alt width height "},
    {"input", "type checked disabled "},
    {"ins", ""},
    {"kbd", ""},
    {"li", "value "},
    {"mark", ""},
    {"ol", "start type reversed "},
    {"p", ""},
    {"pre", ""},
    {"q", ""},
    {"s", ""},
    {"samp", ""},
    {"small", ""},
    {"source", "src type "},
    {"span", ""},
    {"strong", ""},
    {"sub", ""},
    {"summary", ""},
    {"sup", ""},
    {"table", ""},
    {"tbody", ""},
    {"td", "colspan rowspan "},
    {"tfoot", ""},
    {"th", "colspan rowspan "},
    {"thead", ""},
    {"tr", ""},
    {"u", ""},
    {"ul", ""},
    {"var", ""},
    {"video", "src controls preload loop poster width height "},
    {"wbr", ""},
};

constexpr std::string_view GLOBAL_ATTRIBUTES = "class title lang dir style ";

const AllowedElement* allowed_element(std::string_view name) {
    const auto* it =
        std::lower_bound(std::begin(ALLOWED), std::end(ALLOWED), name,
                         [](const AllowedElement& e, std::string_view n) { return e.name < n; });
    return it != std::end(ALLOWED) && it->name == name ? it : nullptr;
}

bool listed(std::string_view list, std::string_view attribute) {
    std::size_t at = 0;
    while (at < list.size()) {
        const std::size_t blank = list.find(' ', at);
        if (list.substr(at, blank - at) == attribute) return true;
        at = blank + 1;
    }
    return false;
}

// Class words made only of letters, digits, "-" and "_", joined by one blank.
std::string class_words(std::string_view value) {
    std::string out;
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && mdtext::is_html_space(value[i])) ++i;
        const std::size_t start = i;
        bool plain = true;
        while (i < value.size() && !mdtext::is_html_space(value[i])) {
            const auto u = static_cast<unsigned char>(value[i]);
            if (!std::isalnum(u) && u != '-' && u != '_') plain = false;
            ++i;
        }
        if (i > start && plain) {
            if (!out.empty()) out += ' ';
            out += value.substr(start, i - start);
        }
    }
    return out;
}

// The style values the exporter itself writes: an alignment and a column's share.
bool exporter_style(std::string_view value) {
    for (std::string_view side : {"", "left", "center", "right"}) {
        if (value == std::string("text-align: ") + std::string(side)) return true;
    }
    if (!value.starts_with("flex: ") || !value.ends_with(" 1 0")) return false;
    const std::string_view share = value.substr(6, value.size() - 10);
    return !share.empty() && share.size() <= 3 &&
           std::all_of(share.begin(), share.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_void(std::string_view name) {
    static constexpr std::string_view names[] = {
        "area",   "base",     "br",      "col",   "embed",  "hr",     "img",
        "input",  "link",     "meta",    "param", "source", "track",  "wbr",
        "keygen", "basefont", "bgsound", "frame", "image",  "isindex"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

bool one_of(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that an end tag of an ordinary element does not close past.
bool is_special(std::string_view name) {
    static constexpr std::string_view names[] = {"address",    "applet",
                                                 "area",       "article",
                                                 "aside",      "base",
                                                 "basefont",   "bgsound",
                                                 "blockquote", "body",
                                                 "br",         "button",
                                                 "caption",    "center",
                                                 "col",        "colgroup",
                                                 "dd",         "details",
                                                 "dir",        "div",
                                                 "dl",         "dt",
                                                 "embed",      "fieldset",
                                                 "figcaption", "figure",
                                                 "footer",     "form",
                                                 "frame",      "frameset",
                                                 "h1",         "h2",
                                                 "h3",         "h4",
                                                 "h5",         "h6",
                                                 "head",       "header",
                                                 "hgroup",     "hr",
                                                 "html",       "iframe",
                                                 "img",        "input",
                                                 "keygen",     "li",
                                                 "link",       "listing",
                                                 "main",       "marquee",
                                                 "menu",       "meta",
                                                 "nav",        "noembed",
                                                 "noframes",   "noscript",
                                                 "object",     "ol",
                                                 "p",          "param",
                                                 "plaintext",  "pre",
                                                 "script",     "search",
                                                 "section",    "select",
                                                 "source",     "style",
                                                 "summary",    "table",
                                                 "tbody",      "td",
                                                 "template",   "textarea",
                                                 "tfoot",      "th",
                                                 "thead",      "title",
                                                 "tr",         "track",
                                                 "ul",         "wbr",
                                                 "xmp",        "svg",
                                                 "math",       "foreignobject",
                                                 "desc",       "mi",
                                                 "mo",         "mn",
                                                 "ms",         "mtext"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

// Elements that bound the scope in which an end tag of a special element looks.
bool bounds_scope(std::string_view name) {
    return one_of(
        name, {"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template",
               "svg", "math", "foreignobject", "desc", "title", "mi", "mo", "mn", "ms", "mtext"});
}

// An upper estimate of how deep the raw HTML nests, read from its tags alone with the
// parser's main rules for closing: where they are not followed, the estimate only grows.
// The parser takes time quadratic in the depth of some nestings; browsers cap the depth far
// lower.
std::size_t nesting_estimate(std::string_view html) {
    constexpr std::size_t REACH = 64;  // open elements searched for the one a tag closes
    std::vector<std::string> open;
    std::size_t deepest = 0;
    // Pops down to the nearest open element that `matches`, unless one that `blocks` comes
    // first.
    auto close = [&](auto matches, auto blocks) {
        const std::size_t reach = std::min(open.size(), REACH);
        for (std::size_t k = 1; k <= reach; ++k) {
            const std::string& e = open[open.size() - k];
            if (matches(e)) {
                open.resize(open.size() - k);
                return;
            }
            if (blocks(e)) return;
        }
    };
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string_view::npos) {
        if (html.substr(i).starts_with("<!--")) {
            const std::size_t end = html.find("-->", i + 4);
            if (end == std::string_view::npos) break;
            i = end + 3;
            continue;
        }
        const bool closing = i + 1 < html.size() && html[i + 1] == '/';
        std::size_t j = i + (closing ? 2 : 1);
        const std::size_t start = j;
        while (j < html.size() && std::isalnum(static_cast<unsigned char>(html[j]))) ++j;
        i = j;
        if (j == start || !std::isalpha(static_cast<unsigned char>(html[start]))) continue;
        const std::string name = lowered(html.substr(start, j - start));
        const auto is_name = [&](const std::string& e) { return e == name; };
        const bool table_part =
            one_of(name, {"table", "caption", "tbody", "thead", "tfoot", "tr", "td", "th"});
        if (closing) {
            if (table_part) {
                close(is_name,
                      [](const std::string& e) { return e == "table" || e == "template"; });
            } else if (is_special(name)) {
                close(is_name, [](const std::string& e) { return bounds_scope(e); });
            } else {
                close(is_name, [](const std::string& e) { return is_special(e); });
            }
            continue;
        }
        if (is_void(name)) continue;
        // Start tags that end an open sibling.
        if (name == "li") {
            close(is_name,
                  [](const std::string& e) { return e == "ul" || e == "ol" || bounds_scope(e); });
        } else if (name == "dt" || name == "dd") {
            close([](const std::string& e) { return e == "dt" || e == "dd"; },
                  [](const std::string& e) { return e == "dl" || bounds_scope(e); });
        } else if (name == "tr" || name == "tbody" || name == "thead" || name == "tfoot") {
            const bool row = name == "tr";
            close(
                [row](const std::string& e) {
                    return e == "tr" || (!row && (e == "tbody" || e == "thead" || e == "tfoot"));
                },
                [](const std::string& e) { return e == "table" || e == "template"; });
        } else if (name == "td" || name == "th") {
            close(
                [](const std::string& e) { return e == "td" || e == "th"; },
                [](const std::string& e) { return e == "tr" || e == "table" || e == "template"; });
        } else if (name == "p" || name == "option") {
            close(is_name, [](const std::string& e) { return is_special(e); });
        }
        open.push_back(name);
        deepest = std::max(deepest, open.size());
    }
    return deepest;
}

// Beyond these the raw HTML is shown as text rather than parsed.
constexpr std::size_t MAX_RAW_HTML_BYTES = std::size_t{2} << 20;
constexpr std::size_t MAX_NESTING = 1024;

// Escaped text or attribute value. Control characters, which only character references can
// bring in, come out as U+FFFD, as the parser reads them when they are written as they are;
// a carriage return stays one.
void write_escaped(std::string& out, std::string_view text) {
    // The parser can decode a huge numeric reference into bytes that are not UTF-8.
    std::string valid;
    if (!is_utf8(text)) {
        valid = lossy_utf8(text);
        text = valid;
    }
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const bool c0 = (c < 0x20 && c != '\t' && c != '\n' && c != '\f') || c == 0x7F;
        const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (!c0 && !c1) continue;
        commonmark::escape_html(out, text.substr(run, i - run));
        // A carriage return written as it is would be read as a line feed.
        out += c == '\r' ? "&#13;" : "\uFFFD";
        if (c1) ++i;
        run = i + 1;
    }
    commonmark::escape_html(out, text.substr(run));
}

std::string_view piece_of(const GumboStringPiece& s) {
    return {s.data, s.length};
}

// The name in an end tag as written ("</B >" gives "b").
std::string end_tag_name(std::string_view tag) {
    std::size_t i = 2;
    const std::size_t start = i;
    while (i < tag.size() && !mdtext::is_html_space(tag[i]) && tag[i] != '/' && tag[i] != '>') ++i;
    return lowered(tag.substr(start, i - start));
}

bool comment_closed(std::string_view text) {
    if (!text.starts_with("<!--")) return text.ends_with('>');  // a bogus comment
    return text == "<!-->" || text == "<!--->" || text.ends_with("-->") || text.ends_with("--!>");
}

// The parser reads "noscript" as a browser with script off does; pages run with script on,
// where it holds raw text up to its end tag. "noframes" is read that way everywhere in a
// body and has as many letters, so renaming the tags keeps every offset.
void read_noscript_as_raw_text(std::string& html) {
    std::size_t i = 0;
    while ((i = html.find('<', i)) != std::string::npos) {
        ++i;
        const std::size_t name = i < html.size() && html[i] == '/' ? i + 1 : i;
        if (name + 8 > html.size() || lowered(std::string_view(html).substr(name, 8)) != "noscript")
            continue;
        if (name + 8 < html.size() && !mdtext::is_html_space(html[name + 8]) &&
            html[name + 8] != '/' && html[name + 8] != '>')
            continue;
        html.replace(name, 8, "noframes");
    }
}

// In a note's fragment "</body>" and "</html>" are end tags of elements it can't hold, which
// the parser is to ignore. The packaged parser can instead stop on an assertion when one comes
// after markup that leaves it a body element further up (`<svg><head><title><table><table></body>`),
// so both are renamed first to end tags of no element, which it ignores; as above, the names
// keep their length and so every offset. Raw text and comments, where they can stand too, are
// dropped by the cleaner; an attribute value holding one keeps the renamed form.
void read_document_end_tags_as_unknown(std::string& html) {
    std::size_t i = 0;
    while ((i = html.find("</", i)) != std::string::npos) {
        i += 2;
        if (i + 4 > html.size()) break;
        const std::string name = lowered(std::string_view(html).substr(i, 4));
        if (name != "body" && name != "html") continue;
        if (i + 4 < html.size() && !mdtext::is_html_space(html[i + 4]) && html[i + 4] != '/' && html[i + 4] != '>')
            continue;
        html.replace(i, 4, name == "body" ? "b0dy" : "h0ml");
    }
}

class Cleaner {
public:
    explicit Cleaner(std::string_view buffer) : buffer_(buffer) {}

    void walk(GumboNode* root) {
        struct Frame {
            GumboNode* node;
            std::size_t next = 0;
            bool kept = false;
        };
        std::vector<Frame> stack;
        stack.push_back({root});
        while (!stack.empty()) {
            Frame& f = stack.back();
            const GumboVector& children = f.node->v.element.children;
            if (f.next == children.length) {
                if (f.kept) end_tag(f.node);
                stack.pop_back();
                continue;
            }
            auto* child = static_cast<GumboNode*>(children.data[f.next++]);
            switch (child->type) {
                case GUMBO_NODE_ELEMENT: {
                    const GumboElement& e = child->v.element;
                    const std::string_view name = gumbo_normalized_tagname(e.tag);
                    const std::string unknown =
                        e.tag == GUMBO_TAG_UNKNOWN ? unknown_name(e) : std::string();
                    const std::string_view shown = unknown.empty() ? name : unknown;
                    cover(e.original_tag);
                    cover(e.original_end_tag);
                    if (e.tag_namespace != GUMBO_NAMESPACE_HTML || drops_content(shown)) {
                        hide(e.start_pos.offset, e.end_pos.offset, true);
                        continue;
                    }
                    const bool kept = keeps(shown, e) && !heading_in_heading(stack, shown);
                    if (kept) start_tag(child, shown);
                    stack.push_back({child, 0, kept});
                    break;
                }
                case GUMBO_NODE_TEXT:
                case GUMBO_NODE_WHITESPACE:
                case GUMBO_NODE_CDATA:
                    text(child);
                    break;
                case GUMBO_NODE_COMMENT: {
                    const std::string_view written = piece_of(child->v.text.original_text);
                    hide(child->v.text.start_pos.offset,
                         child->v.text.start_pos.offset + written.size(), !comment_closed(written));
                    break;
                }
                case GUMBO_NODE_TEMPLATE:
                    cover(child->v.element.original_end_tag);
                    hide(child->v.element.start_pos.offset, child->v.element.end_pos.offset, true);
                    break;
                case GUMBO_NODE_DOCUMENT:
                    break;
            }
        }
    }

    CleanHtml split(const std::vector<std::size_t>& starts) {
        recover_end_tags();
        std::stable_sort(tokens_.begin(), tokens_.end(),
                         [](const Token& a, const Token& b) { return a.at < b.at; });
        CleanHtml out;
        out.pieces.resize(starts.size());
        out.hidden_after.assign(starts.size(), false);
        std::size_t last_piece = 0;
        for (std::size_t k = 0; k < tokens_.size(); ++k) {
            const Token& t = tokens_[k];
            const auto it = std::upper_bound(starts.begin(), starts.end(), t.at);
            const std::size_t piece = static_cast<std::size_t>(it - starts.begin()) - 1;
            // A browser drops one line feed right after "<pre>": the text keeps its own.
            if (k > 0 && tokens_[k - 1].kind == TokenKind::PreStart && last_piece == piece &&
                t.kind == TokenKind::Text && t.text.starts_with('\n'))
                out.pieces[piece] += '\n';
            out.pieces[piece] += t.text;
            last_piece = piece;
        }
        // Each piece ends where the next begins; the last one at the end of the buffer.
        for (const Region& r : hidden_) {
            auto it = std::upper_bound(starts.begin() + 1, starts.end(), r.start);
            for (; it != starts.end() && (*it < r.end || (*it == r.end && r.open)); ++it)
                out.hidden_after[static_cast<std::size_t>(it - starts.begin()) - 1] = true;
            if (it == starts.end() &&
                (buffer_.size() < r.end || (buffer_.size() == r.end && r.open)) &&
                r.start < buffer_.size())
                out.hidden_after.back() = true;
        }
        return out;
    }

private:
    enum class TokenKind { Tag, PreStart, Text };
    struct Token {
        std::size_t at;
        std::string text;
        TokenKind kind = TokenKind::Tag;
        std::size_t end = 0;  // of a text's input, ignored tags within included
    };
    struct Region {
        std::size_t start, end;
        bool open;  // still open at its end: what follows there is inside it
    };

    std::size_t offset(const char* p) const { return static_cast<std::size_t>(p - buffer_.data()); }
    bool inside(const GumboStringPiece& s) const {
        return s.length > 0 && s.data >= buffer_.data() &&
               s.data + s.length <= buffer_.data() + buffer_.size();
    }

    std::string unknown_name(const GumboElement& e) const {
        if (!inside(e.original_tag)) return "unknown";
        const std::string_view tag = piece_of(e.original_tag);
        std::size_t i = 1;
        while (i < tag.size() && !mdtext::is_html_space(tag[i]) && tag[i] != '/' && tag[i] != '>')
            ++i;
        return lowered(tag.substr(1, i - 1));
    }

    void hide(std::size_t start, std::size_t end, bool open) {
        hidden_.push_back({start, std::max(start, end), open});
        covered_.emplace_back(start, std::max(start, end));
    }

    void cover(const GumboStringPiece& s) {
        if (inside(s)) covered_.emplace_back(offset(s.data), offset(s.data) + s.length);
    }

    // The parser does not always note which element an end tag closed: an end tag of a
    // formatting element that closes a copy the parser made is in no node. Such tags lie
    // among the text and the tags the parser ignored, outside the tags and comments of nodes.
    void recover_end_tags() {
        static constexpr std::string_view formatting[] = {"a", "b",     "code",   "em", "i",
                                                          "s", "small", "strong", "u"};
        std::sort(covered_.begin(), covered_.end());
        std::vector<std::size_t> recovered;
        std::size_t from = 0;
        auto letter = [&](std::size_t at) {
            return at < buffer_.size() && std::isalpha(static_cast<unsigned char>(buffer_[at]));
        };
        auto scan = [&](std::size_t gap_end) {
            std::size_t i = from;
            while ((i = buffer_.find('<', i)) < gap_end) {
                const bool closing = i + 1 < buffer_.size() && buffer_[i + 1] == '/';
                // Any other "<" is text.
                if (!letter(i + (closing ? 2 : 1))) {
                    ++i;
                    continue;
                }
                const auto tag = read_tag(buffer_, i);
                if (!tag || tag->end > gap_end) break;
                if (closing && !used_.count(i) &&
                    std::find(std::begin(formatting), std::end(formatting), tag->name) !=
                        std::end(formatting)) {
                    used_.insert(i);
                    tokens_.push_back({i, "</" + tag->name + ">"});
                    recovered.push_back(i);
                }
                i = tag->end;
            }
        };
        for (const auto& [start, end] : covered_) {
            if (start > from) scan(start);
            from = std::max(from, end);
        }
        scan(buffer_.size());
        split_texts(std::move(recovered));
    }

    // A heading the note wrote inside another through a dropped element: written without
    // that element between them, a parser would end the outer heading at the inner one,
    // so the page read again would not be the page cleaned. Only its content is kept.
    template <typename Stack>
    static bool heading_in_heading(const Stack& stack, std::string_view name) {
        if (!is_heading(name)) return false;
        for (auto f = stack.rbegin(); f != stack.rend(); ++f) {
            if (!f->kept) continue;
            return f != stack.rbegin() &&
                   is_heading(gumbo_normalized_tagname(f->node->v.element.tag));
        }
        return false;
    }

    static bool is_heading(std::string_view name) {
        return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
    }

    bool keeps(std::string_view name, const GumboElement& e) const {
        if (!is_allowed_element(name)) return false;
        if (name == "input") {
            const GumboAttribute* type = gumbo_get_attribute(&e.attributes, "type");
            return type && lowered(type->value) == "checkbox";
        }
        return true;
    }

    // Written only where the note wrote the tag: elements the parser made or copied have
    // their tags from the note already.
    void start_tag(GumboNode* node, std::string_view name) {
        const GumboElement& e = node->v.element;
        std::size_t at;
        if (node->parse_flags & GUMBO_INSERTION_CONVERTED_FROM_END_TAG) {
            if (!inside(e.original_end_tag)) return;
            at = offset(e.original_end_tag.data);  // "</br>" makes a line break
        } else {
            if ((node->parse_flags & GUMBO_INSERTION_BY_PARSER) || !inside(e.original_tag)) return;
            at = offset(e.original_tag.data);
        }
        if (!used_.insert(at).second) return;
        std::string tag = "<";
        tag += name;
        for (unsigned i = 0; i < e.attributes.length; ++i) {
            const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
            if (a->attr_namespace != GUMBO_ATTR_NAMESPACE_NONE) continue;
            if (!is_allowed_attribute(name, a->name, a->value)) continue;
            tag += ' ';
            tag += a->name;
            tag += "=\"";
            write_escaped(tag,
                          std::string_view(a->name) == "class" ? class_words(a->value) : a->value);
            tag += '"';
        }
        tag += '>';
        // A "</p>" with no paragraph open makes an empty one: written closed, so that it
        // doesn't take in what follows when the page is read again.
        if ((node->parse_flags & GUMBO_INSERTION_CONVERTED_FROM_END_TAG) && !is_void(name))
            tag += "</" + std::string(name) + ">";
        tokens_.push_back(
            {at, std::move(tag), name == "pre" ? TokenKind::PreStart : TokenKind::Tag});
    }

    void end_tag(GumboNode* node) {
        const GumboElement& e = node->v.element;
        if (node->parse_flags & GUMBO_INSERTION_CONVERTED_FROM_END_TAG) return;
        if (!inside(e.original_end_tag)) return;
        std::string name = end_tag_name(piece_of(e.original_end_tag));
        const std::string_view own = gumbo_normalized_tagname(e.tag);
        // Any heading's end tag ends the open heading (the parser counts that as implied):
        // written as the heading's own.
        if (is_heading(name) && is_heading(own))
            name = own;
        else if (node->parse_flags & GUMBO_INSERTION_IMPLICIT_END_TAG)
            return;
        if (name != own) return;
        const std::size_t at = offset(e.original_end_tag.data);
        if (!used_.insert(at).second) return;
        tokens_.push_back({at, "</" + name + ">"});
    }

    void text(GumboNode* node) {
        const GumboText& t = node->v.text;
        const std::size_t at =
            inside(t.original_text) ? offset(t.original_text.data) : t.start_pos.offset;
        if (at > buffer_.size() || !used_.insert(at).second) return;
        std::string out;
        write_escaped(out, t.text);
        const std::size_t end = inside(t.original_text) ? at + t.original_text.length : at;
        tokens_.push_back({at, std::move(out), TokenKind::Text, end});
    }

    // A text the parser merged around a recovered end tag, cut at every tag inside it.
    void split_texts(std::vector<std::size_t> recovered) {
        if (recovered.empty()) return;
        std::sort(recovered.begin(), recovered.end());
        std::vector<Token> out;
        out.reserve(tokens_.size());
        for (Token& t : tokens_) {
            const auto r = std::upper_bound(recovered.begin(), recovered.end(), t.at);
            if (t.kind != TokenKind::Text || r == recovered.end() || *r >= t.end) {
                out.push_back(std::move(t));
                continue;
            }
            std::size_t segment = t.at;
            std::size_t i = t.at;
            auto flush = [&](std::size_t stop) {
                if (stop > segment) {
                    std::string text;
                    write_escaped(text, decoded_text(buffer_.substr(segment, stop - segment)));
                    if (!text.empty()) out.push_back({segment, std::move(text), TokenKind::Text});
                }
            };
            while ((i = buffer_.find('<', i)) < t.end) {
                const std::size_t name = i + 1 < t.end && buffer_[i + 1] == '/' ? i + 2 : i + 1;
                const auto tag =
                    name < t.end && std::isalpha(static_cast<unsigned char>(buffer_[name]))
                        ? read_tag(buffer_, i)
                        : std::nullopt;
                if (!tag || tag->end > t.end) {
                    ++i;
                    continue;
                }
                flush(i);
                segment = i = tag->end;
            }
            flush(t.end);
        }
        tokens_ = std::move(out);
    }

    // Characters and character references as the parser reads them in a page body.
    static std::string decoded_text(std::string_view input) {
        GumboOptions options = kGumboDefaultOptions;
        options.fragment_context = GUMBO_TAG_MAIN;
        options.max_errors = 0;
        GumboOutput* output = gumbo_parse_with_options(&options, input.data(), input.size());
        std::string text;
        const GumboVector& children = output->root->v.element.children;
        for (unsigned k = 0; k < children.length; ++k) {
            const auto* node = static_cast<const GumboNode*>(children.data[k]);
            if (node->type == GUMBO_NODE_TEXT || node->type == GUMBO_NODE_WHITESPACE)
                text += node->v.text.text;
        }
        gumbo_destroy_output(&options, output);
        return text;
    }

    std::string_view buffer_;
    std::vector<Token> tokens_;
    std::vector<Region> hidden_;
    std::vector<std::pair<std::size_t, std::size_t>> covered_;  // input that nodes account for
    std::unordered_set<std::size_t> used_;
};

}  // namespace

bool is_allowed_element(std::string_view element) {
    return allowed_element(element) != nullptr;
}

bool is_allowed_attribute(std::string_view element, std::string_view attribute,
                          std::string_view value) {
    const AllowedElement* e = allowed_element(element);
    if (!e || !(listed(e->attributes, attribute) || listed(GLOBAL_ATTRIBUTES, attribute)))
        return false;
    if (attribute == "style") return exporter_style(value);
    if (attribute == "class") return !class_words(value).empty();
    if (attribute == "href") return is_safe_address(value, AddressUse::Link);
    if (attribute == "poster") return is_safe_address(value, AddressUse::Picture);
    if (attribute == "src") {
        if (element == "img") return is_safe_address(value, AddressUse::Picture);
        if (element == "audio") return is_safe_address(value, AddressUse::Audio);
        if (element == "video") return is_safe_address(value, AddressUse::Video);
        return is_safe_address(value, AddressUse::Audio) ||
               is_safe_address(value, AddressUse::Video);
    }
    return true;
}

namespace {

// Markup too large or too deep to parse quickly. Without a tag the parser reads plain text,
// quickly at any length, so text stays text when it is cleaned again.
bool shown_as_text(std::string_view buffer) {
    if (buffer.find('<') == std::string_view::npos) return false;
    return buffer.size() > MAX_RAW_HTML_BYTES || nesting_estimate(buffer) > MAX_NESTING;
}

// Every piece as escaped text, written as the cleaner writes text, so it cleans to itself.
CleanHtml as_text(const std::vector<std::string_view>& pieces) {
    CleanHtml shown;
    for (std::string_view p : pieces) {
        shown.pieces.emplace_back();
        write_escaped(shown.pieces.back(), p);
    }
    shown.hidden_after.assign(pieces.size(), false);
    return shown;
}

// Cleaning passes before markup that keeps changing is shown as text instead.
constexpr int MOST_CLEANING_PASSES = 8;

CleanHtml clean_once(std::string buffer, const std::vector<std::size_t>& starts) {
    read_noscript_as_raw_text(buffer);
    read_document_end_tags_as_unknown(buffer);
    GumboOptions options = kGumboDefaultOptions;
    options.fragment_context = GUMBO_TAG_MAIN;
    options.fragment_namespace = GUMBO_NAMESPACE_HTML;
    options.max_errors = 0;
    GumboOutput* output = gumbo_parse_with_options(&options, buffer.data(), buffer.size());
    Cleaner cleaner(buffer);
    cleaner.walk(output->root);
    gumbo_destroy_output(&options, output);
    return cleaner.split(starts);
}

std::string joined_pieces(const std::vector<std::string_view>& pieces,
                          std::vector<std::size_t>& starts) {
    std::string buffer;
    starts.clear();
    for (std::string_view p : pieces) {
        starts.push_back(buffer.size());
        buffer += p;
    }
    return buffer;
}

}  // namespace

CleanHtml clean_note_html(const std::vector<std::string_view>& pieces) {
    if (pieces.empty()) return {};
    std::vector<std::size_t> starts;
    std::string buffer = joined_pieces(pieces, starts);
    if (shown_as_text(buffer)) return as_text(pieces);
    CleanHtml clean = clean_once(std::move(buffer), starts);
    // Markup that came through as written cleans to itself: no second parse.
    if (std::equal(clean.pieces.begin(), clean.pieces.end(), pieces.begin(), pieces.end())) return clean;
    // Dropping an element can leave markup that a parser builds into another tree (nested
    // anchors and headings, stray end tags): cleaned again until the page reads as written,
    // so that what comes out cleans to itself. Markup that doesn't settle, or that cleaning
    // made too large to read again, is shown as text, which always does.
    for (int pass = 0; pass < MOST_CLEANING_PASSES; ++pass) {
        const std::vector<std::string_view> views(clean.pieces.begin(), clean.pieces.end());
        buffer = joined_pieces(views, starts);
        if (shown_as_text(buffer)) return as_text(pieces);
        CleanHtml again = clean_once(std::move(buffer), starts);
        if (again.pieces == clean.pieces) return clean;
        for (std::size_t i = 0; i < again.hidden_after.size(); ++i)
            if (clean.hidden_after[i]) again.hidden_after[i] = true;
        clean = std::move(again);
    }
    return as_text(pieces);
}
}  // namespace tavrik
