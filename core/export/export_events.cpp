#include "core/export/export_events.h"

#include <array>
#include <optional>
#include <unordered_map>

#include "core/export/page_safety.h"
#include "core/markdown/file_kinds.h"
#include "core/markdown/line_scanners.h"
#include "core/markdown/tags.h"
#include "shared/ascii_trim.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

using commonmark::Event;
using commonmark::EventKind;
using commonmark::LinkType;
using commonmark::Str;
using commonmark::TagKind;

constexpr std::array<const char*, 13> CALLOUT_TITLES = {
    "Note",    "Abstract", "Info",   "Todo", "Tip",     "Success", "Question",
    "Warning", "Failure",  "Danger", "Bug",  "Example", "Quote"};

// The tag names in a text as the Markdown engine finds them, "#" not included.
std::vector<std::pair<std::size_t, std::size_t>> find_text_tags(std::string_view text) {
    return tag_ranges(text);
}

// (callout kind, title offset) of a callout header line such as "> [!tip]+ Title".
std::optional<std::pair<std::uint8_t, std::size_t>> parse_callout_header(std::string_view line,
                                                                         std::size_t depth) {
    const auto header = callout_header(line, depth);
    if (!header) return std::nullopt;
    return std::make_pair(header->kind, header->content_start);
}

Event html_event(std::string text, bool block = false) {
    return Event::of(block ? EventKind::Html : EventKind::InlineHtml, Str::owned(std::move(text)),
                     {});
}

bool is_start(const Event& e, TagKind k) {
    return e.kind == EventKind::Start && e.tag.kind == k;
}
bool is_end(const Event& e, TagKind k) {
    return e.kind == EventKind::End && e.tag.kind == k;
}

std::string rewrite_text(std::string_view text) {
    const auto tags = find_text_tags(text);
    std::string out;
    bool highlight = false;
    std::size_t p = 0;
    std::size_t next_tag = 0;
    while (p < text.size()) {
        while (next_tag < tags.size() && tags[next_tag].first < p + 1) ++next_tag;
        if (text[p] == '#' && next_tag < tags.size() && tags[next_tag].first == p + 1) {
            const auto [start, end] = tags[next_tag];
            out +=
                "<span class=\"tag\">#" + escape_html(text.substr(start, end - start)) + "</span>";
            p = end;
            continue;
        }
        if (text.substr(p).starts_with("==")) {
            if (highlight) {
                out += "</mark>";
                highlight = false;
                p += 2;
                continue;
            }
            if (text.find("==", p + 2) != std::string_view::npos) {
                out += "<mark>";
                highlight = true;
                p += 2;
                continue;
            }
        }
        const std::size_t n =
            std::min(utf8_sequence_length(static_cast<unsigned char>(text[p])), text.size() - p);
        out += escape_html(text.substr(p, n));
        p += n;
    }
    if (highlight) out += "</mark>";
    return out;
}

// An unsigned 32-bit decimal, one "+" allowed before the digits.
std::optional<std::uint32_t> read_width(std::string_view alt) {
    std::string_view s = trim_ascii_space(alt);
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        if (v > 4294967295u) return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

// Markup from a renderer goes in as it is only when it is plain SVG; anything else is shown
// as its text.
std::string renderer_markup(const std::string& markup) {
    return is_safe_svg(markup) ? markup : escape_html(markup);
}

std::string first_word(std::string_view info) {
    std::size_t start = 0;
    while (start < info.size() &&
           std::string_view(" \t\n\r\f\v").find(info[start]) != std::string_view::npos)
        ++start;
    std::size_t end = start;
    while (end < info.size() &&
           std::string_view(" \t\n\r\f\v").find(info[end]) == std::string_view::npos)
        ++end;
    // Unicode blanks end the word too.
    std::string_view word = info.substr(start, end - start);
    for (std::string_view blank :
         {"\u00a0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
          "\u2007", "\u2008", "\u2009", "\u200a", "\u2028", "\u2029", "\u202f", "\u205f", "\u3000",
          "\u0085"}) {
        const std::size_t at = word.find(blank);
        if (at != std::string_view::npos) word = word.substr(0, at);
    }
    return std::string(word);
}

enum class LinkState { Copied, Wiki, Dropped };

class Rewriter {
public:
    Rewriter(const std::vector<Event>& in, ExportResolver& resolver)
        : in_(in), resolver_(resolver) {
        // The note's raw HTML is cleaned in one go, so that what a tag opens in one piece
        // may close in a later one, as in the browser.
        std::vector<std::string> pieces;
        for (std::size_t i = 0; i < in_.size();) {
            if (in_[i].kind == EventKind::Html) {
                const std::size_t j = html_block_end(i);
                std::string block;
                for (std::size_t k = i; k < j; ++k) block += in_[k].text.view();
                piece_at_.emplace(i, pieces.size());
                pieces.push_back(std::move(block));
                i = j;
            } else {
                if (in_[i].kind == EventKind::InlineHtml) {
                    piece_at_.emplace(i, pieces.size());
                    pieces.push_back(in_[i].text.str());
                }
                ++i;
            }
        }
        raw_ = clean_note_html(std::vector<std::string_view>(pieces.begin(), pieces.end()));
    }

    std::vector<Event> run() {
        out_.reserve(in_.size());
        std::size_t i = 0;
        while (i < in_.size()) i = step(i);
        return std::move(out_);
    }

private:
    std::size_t step(std::size_t i) {
        const Event& e = in_[i];
        if (hidden_ && e.kind != EventKind::Html && e.kind != EventKind::InlineHtml) return i + 1;
        switch (e.kind) {
            case EventKind::Text:
                if (!code_mode_ && (e.text.view().find("==") != std::string_view::npos ||
                                    e.text.view().find('#') != std::string_view::npos)) {
                    out_.push_back(html_event(rewrite_text(e.text)));
                } else {
                    out_.push_back(e);
                }
                return i + 1;
            case EventKind::Html:
                // One HTML block is one piece: a tag may run over several lines.
                out_.push_back(html_event(cleaned_piece(i), true));
                return html_block_end(i);
            case EventKind::InlineHtml:
                out_.push_back(html_event(cleaned_piece(i)));
                return i + 1;
            case EventKind::SoftBreak: {
                Event hard = e;
                hard.kind = EventKind::HardBreak;
                out_.push_back(hard);
                return i + 1;
            }
            case EventKind::InlineMath:
                if (auto markup = resolver_.math(e.text, 0)) {
                    out_.push_back(
                        html_event("<span class=\"math\">" + renderer_markup(*markup) + "</span>"));
                } else {
                    out_.push_back(
                        html_event("<code class=\"math\">$" + escape_html(e.text) + "$</code>"));
                }
                return i + 1;
            case EventKind::DisplayMath:
                out_.push_back(html_event(display_math(e.text)));
                return i + 1;
            case EventKind::Start:
                return start(i);
            case EventKind::End:
                return end(i);
            default:
                out_.push_back(e);
                return i + 1;
        }
    }

    std::size_t start(std::size_t i) {
        const Event& e = in_[i];
        switch (e.tag.kind) {
            case TagKind::Link:
                if (e.tag.link_type == LinkType::WikiLink) {
                    out_.push_back(html_event("<span class=\"wikilink\">"));
                    links_.push_back(LinkState::Wiki);
                } else if (!is_safe_address(e.tag.dest, AddressUse::Link)) {
                    links_.push_back(LinkState::Dropped);
                } else {
                    out_.push_back(e);
                    links_.push_back(LinkState::Copied);
                }
                return i + 1;
            case TagKind::Image:
                return image(i);
            case TagKind::Paragraph:
                // A formula alone in its paragraph stands without one: a division or preformatted
                // block inside a paragraph is not valid HTML.
                if (i + 2 < in_.size() && in_[i + 1].kind == EventKind::DisplayMath &&
                    is_end(in_[i + 2], TagKind::Paragraph)) {
                    out_.push_back(html_event(display_math(in_[i + 1].text) + "\n", true));
                    return i + 3;
                }
                out_.push_back(e);
                return i + 1;
            case TagKind::BlockQuote:
                return quote(i);
            case TagKind::CodeBlock:
                return code_block(i);
            default:
                out_.push_back(e);
                return i + 1;
        }
    }

    std::size_t end(std::size_t i) {
        const Event& e = in_[i];
        switch (e.tag.kind) {
            case TagKind::Link: {
                const LinkState state = links_.empty() ? LinkState::Copied : links_.back();
                if (!links_.empty()) links_.pop_back();
                if (state == LinkState::Wiki) {
                    out_.push_back(html_event("</span>"));
                } else if (state == LinkState::Copied) {
                    out_.push_back(e);
                }
                return i + 1;
            }
            case TagKind::BlockQuote: {
                const bool callout = !quotes_.empty() && quotes_.back();
                if (!quotes_.empty()) quotes_.pop_back();
                out_.push_back(callout ? html_event("</div>\n", true) : e);
                return i + 1;
            }
            case TagKind::CodeBlock:
                out_.push_back(e);
                code_mode_ = false;
                return i + 1;
            default:
                out_.push_back(e);
                return i + 1;
        }
    }

    std::size_t html_block_end(std::size_t i) const {
        while (i < in_.size() && in_[i].kind == EventKind::Html) ++i;
        return i;
    }

    std::string cleaned_piece(std::size_t i) {
        const auto it = piece_at_.find(i);
        if (it == piece_at_.end()) return {};
        hidden_ = raw_.hidden_after[it->second];
        return std::move(raw_.pieces[it->second]);
    }

    std::string display_math(std::string_view formula) {
        if (auto markup = resolver_.math(formula, 1)) {
            return "<div class=\"math display\">" + renderer_markup(*markup) + "</div>";
        }
        return "<pre class=\"math\">$$" + escape_html(formula) + "$$</pre>";
    }

    std::size_t image(std::size_t i) {
        const commonmark::Tag& tag = in_[i].tag;
        std::size_t j = i + 1;
        std::string alt;
        while (j < in_.size() && !is_end(in_[j], TagKind::Image)) {
            if (in_[j].kind == EventKind::Text) alt += in_[j].text.view();
            ++j;
        }
        const std::string target = tag.dest.str();
        const auto kind = media_kind(std::string_view(target).substr(0, target.find('#')));
        const bool wiki = tag.link_type == LinkType::WikiLink;
        const std::string title = tag.title.str();
        if (kind) {
            const char* element = *kind == MediaKind::Audio ? "audio" : "video";
            auto address = resolver_.media(target);
            if (address &&
                !is_safe_address(
                    *address, *kind == MediaKind::Audio ? AddressUse::Audio : AddressUse::Video)) {
                address.reset();
            }
            if (address) {
                const std::string& shown = title.empty() ? alt : title;
                const std::string title_attr =
                    shown.empty() ? "" : " title=\"" + escape_html(shown) + "\"";
                out_.push_back(html_event(
                    std::string("<") + element + " controls preload=\"metadata\" src=\"" +
                    escape_html(*address) + "\"" + title_attr + "></" + element + ">"));
            } else {
                out_.push_back(html_event("<span class=\"embed\">" +
                                          escape_html(alt.empty() ? target : alt) + "</span>"));
            }
        } else {
            const std::optional<std::uint32_t> width = wiki ? read_width(alt) : std::nullopt;
            auto address = resolver_.image(target);
            if (address && !is_safe_address(*address, AddressUse::Picture)) address.reset();
            if (address) {
                std::string html = "<img src=\"" + escape_html(*address) + "\" alt=\"" +
                                   escape_html(width ? std::string() : alt) + "\"";
                if (width) html += " width=\"" + std::to_string(*width) + "\"";
                if (!title.empty()) html += " title=\"" + escape_html(title) + "\"";
                html += ">";
                out_.push_back(html_event(std::move(html)));
            } else {
                const std::string& shown = !alt.empty() && !width ? alt : target;
                out_.push_back(
                    html_event("<span class=\"embed\">" + escape_html(shown) + "</span>"));
            }
        }
        return j < in_.size() ? j + 1 : j;
    }

    std::size_t quote(std::size_t i) {
        if (i + 2 < in_.size() && is_start(in_[i + 1], TagKind::Paragraph) &&
            in_[i + 2].kind == EventKind::Text) {
            std::string_view line = in_[i + 2].text.view();
            line = line.substr(0, line.find('\n'));
            if (line.ends_with('\r')) line.remove_suffix(1);
            const std::string quoted = "> " + std::string(line);
            if (const auto header = parse_callout_header(quoted, 0)) {
                std::string_view word = line.substr(std::min<std::size_t>(2, line.size()));
                word = word.substr(0, word.find(']'));
                std::string kind_word(word);
                for (char& c : kind_word) {
                    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
                }
                std::string title(trim_ascii_space(std::string_view(quoted).substr(header->second)));
                if (title.empty())
                    title =
                        CALLOUT_TITLES[header->first < CALLOUT_TITLES.size() ? header->first : 0];
                quotes_.push_back(true);
                out_.push_back(html_event(
                    "<div class=\"callout\" data-kind=\"" + escape_html(kind_word) +
                        "\">\n<p class=\"callout-title\">" + escape_html(title) + "</p>\n",
                    true));
                out_.push_back(in_[i + 1]);
                std::size_t j = i + 3;
                if (j < in_.size() &&
                    (in_[j].kind == EventKind::SoftBreak || in_[j].kind == EventKind::HardBreak))
                    ++j;
                if (j < in_.size() && is_end(in_[j], TagKind::Paragraph)) {
                    out_.pop_back();
                    ++j;
                }
                return j;
            }
        }
        quotes_.push_back(false);
        out_.push_back(in_[i]);
        return i + 1;
    }

    std::size_t code_block(std::size_t i) {
        const Event& e = in_[i];
        if (e.tag.code_kind == commonmark::CodeBlockKind::Fenced) {
            const std::string language = first_word(e.tag.info);
            if (!language.empty()) {
                std::size_t j = i + 1;
                std::string source;
                while (j < in_.size() && !is_end(in_[j], TagKind::CodeBlock)) {
                    if (in_[j].kind == EventKind::Text) source += in_[j].text.view();
                    ++j;
                }
                if (auto markup = resolver_.drawn_block(language, source)) {
                    out_.push_back(html_event(
                        "<figure class=\"picture\">" + renderer_markup(*markup) + "</figure>\n",
                        true));
                    return j < in_.size() ? j + 1 : j;
                }
            }
        }
        out_.push_back(e);
        code_mode_ = true;
        return i + 1;
    }

    const std::vector<Event>& in_;
    ExportResolver& resolver_;
    std::vector<Event> out_;
    std::vector<LinkState> links_;
    std::vector<bool> quotes_;
    bool code_mode_ = false;
    CleanHtml raw_;
    std::unordered_map<std::size_t, std::size_t> piece_at_;  // event index -> piece
    bool hidden_ = false;
};

}  // namespace

std::string escape_html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::vector<commonmark::Event> rewrite_export_events(const std::vector<commonmark::Event>& events,
                                                     ExportResolver& resolver) {
    return Rewriter(events, resolver).run();
}

}  // namespace tavrik
