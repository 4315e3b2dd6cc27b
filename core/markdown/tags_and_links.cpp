#include "core/markdown/tags_and_links.h"

#include "core/commonmark/event.h"
#include "core/markdown/parse.h"
#include "core/markdown/properties.h"
#include "core/markdown/tags.h"

namespace tavrik {

TagsAndLinks tags_and_links(std::string_view text, const std::optional<std::vector<std::string_view>>& front_lines) {
    TagsAndLinks out;
    if (!may_hold_tag(text)) {
        out.tags = tags_from_runs(text, front_lines, {});
        out.links = note_links(text);
        return out;
    }
    // The tags' parse reads "$" as math and the links' parse does not: one pass serves both
    // where the tags' parse finds no math and both find the same body.
    const std::size_t body = body_start(text);
    // The front matter's links, then the events' straight after them, then the definitions':
    // no two start at the same byte, so ordering by start gives note_links' order, and without
    // definitions they are in order already.
    front_matter_links(text, body, out.links);
    bool math = false;
    const EventObserver observe = [&](const commonmark::Event& ev) {
        if (ev.kind == commonmark::EventKind::InlineMath || ev.kind == commonmark::EventKind::DisplayMath) math = true;
        event_link(text, body, ev, out.links);
    };
    BodyTagRuns tags = body_tag_runs(text, default_parse_options(), &observe);
    out.tags = tags_from_runs(text, front_lines, tags.runs);
    if (tags.body != body || math) {
        out.links = note_links(text);
        return out;
    }
    definition_links(text, body, tags.definitions, out.links);
    order_links(out.links);
    return out;
}

}  // namespace tavrik
