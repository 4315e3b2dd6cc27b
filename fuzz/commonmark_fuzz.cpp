// Parser and HTML writer on arbitrary bytes: no crash, balanced events, ranges inside the
// input, and the writer accepts every stream.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commonmark/event.h"
#include "core/commonmark/html_writer.h"

namespace cm = tavrik::commonmark;

namespace {

// Text the parser borrowed points into the input; text it made has its own bytes.
bool borrows_from(std::string_view src, const cm::Str& text) {
    std::less_equal<const char*> le;
    return le(src.data(), text.data()) && le(text.data() + text.size(), src.data() + src.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte picks the extensions.
    std::uint8_t flags = data[0];
    cm::Options o;
    o.tables = flags & 1;
    o.footnotes = flags & 2;
    o.strikethrough = flags & 4;
    o.tasklists = flags & 8;
    o.wikilinks = flags & 16;
    o.math = flags & 32;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    cm::BrokenLinkCallback cb;
    if (flags & 64) {
        cb = [](const cm::BrokenLink& b) -> std::optional<cm::LinkResolution> {
            return cm::LinkResolution{std::string(b.reference), ""};
        };
    }
    cm::Parser parser(text, o, cb);
    std::string html;
    cm::HtmlWriter writer(html);
    std::vector<cm::TagKind> open;
    std::vector<cm::ByteRange> parents;
    cm::Event e;
    while (parser.next(e)) {
        if (e.range.start > e.range.end || e.range.end > text.size()) __builtin_trap();
        // Every event lies inside its parent; an End carries its Start's range.
        if (e.kind == cm::EventKind::End) {
            if (parents.empty() || !(parents.back() == e.range)) __builtin_trap();
            parents.pop_back();
        } else {
            if (!parents.empty() &&
                (e.range.start < parents.back().start || e.range.end > parents.back().end))
                __builtin_trap();
            if (e.kind == cm::EventKind::Start) parents.push_back(e.range);
        }
        // Borrowed inline text is exactly its source.
        if (e.kind == cm::EventKind::Text && borrows_from(text, e.text) && e.text.view() != "" &&
            e.text.view().back() != '\n' &&
            e.text.view() != text.substr(e.range.start, e.range.end - e.range.start))
            __builtin_trap();
        // Ranges start and end on the element's own delimiters.
        std::string_view src = text.substr(e.range.start, e.range.end - e.range.start);
        auto edges = [&](char first, char last) {
            if (src.empty() || src.front() != first || src.back() != last) __builtin_trap();
        };
        if (e.kind == cm::EventKind::Start) {
            switch (e.tag.kind) {
                case cm::TagKind::Strong:
                case cm::TagKind::Emphasis:
                    if (src.size() < 2 || (src.front() != '*' && src.front() != '_') ||
                        src.back() != src.front())
                        __builtin_trap();
                    break;
                case cm::TagKind::Strikethrough:
                    edges('~', '~');
                    break;
                case cm::TagKind::Image:
                    if (src.empty() || src.front() != '!') __builtin_trap();
                    break;
                case cm::TagKind::Link:
                    if (src.empty() || (src.front() != '[' && src.front() != '<')) __builtin_trap();
                    break;
                default:
                    break;
            }
        }
        if (e.kind == cm::EventKind::Code) edges('`', '`');
        if (e.kind == cm::EventKind::InlineMath || e.kind == cm::EventKind::DisplayMath)
            edges('$', '$');
        if (e.kind == cm::EventKind::FootnoteReference) edges('[', ']');
        if (e.kind == cm::EventKind::TaskListMarker) edges('[', ']');
        if (e.kind == cm::EventKind::InlineHtml) edges('<', '>');
        if (e.kind == cm::EventKind::Start) open.push_back(e.tag.kind);
        if (e.kind == cm::EventKind::End) {
            if (open.empty() || open.back() != e.tag.kind) __builtin_trap();
            open.pop_back();
        }
        writer.write(e);
    }
    if (!open.empty()) __builtin_trap();
    for (const cm::ReferenceDefinition& d : parser.reference_definitions())
        if (d.span.start > d.span.end || d.span.end > text.size()) __builtin_trap();
    return 0;
}
