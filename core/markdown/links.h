#pragma once
// A note's outgoing links as written, unlinked mentions of a name, and the percent escapes of
// link targets. Nothing here resolves or opens a link.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrik {

enum class LinkKind : std::uint8_t { Wiki = 0, Markdown = 1, MarkdownAngle = 2 };

struct NoteLink {
    std::string target;  // as written, percent escapes kept
    std::size_t start = 0;
    std::size_t end = 0;
    bool embed = false;
    LinkKind kind = LinkKind::Wiki;

    friend bool operator==(const NoteLink&, const NoteLink&) = default;
};

using ByteRange = std::pair<std::size_t, std::size_t>;

std::vector<NoteLink> note_links(std::string_view text);

namespace commonmark {
struct Event;
struct ReferenceDefinition;
}  // namespace commonmark

// note_links in steps, for a caller that runs the body's CommonMark pass itself (the body
// starting at `body`, event and definition positions relative to it): the front matter's wiki
// links, the link reference definitions, each event in order, then order_links.
void front_matter_links(std::string_view text, std::size_t body, std::vector<NoteLink>& out);
void definition_links(std::string_view text, std::size_t body,
                      const std::vector<commonmark::ReferenceDefinition>& definitions, std::vector<NoteLink>& out);
void event_link(std::string_view text, std::size_t body, const commonmark::Event& ev, std::vector<NoteLink>& out);
void order_links(std::vector<NoteLink>& links);
std::vector<ByteRange> unlinked_mentions(std::string_view text, std::string_view name);
std::string percent_decode(std::string_view text);
// The same into `out`, keeping its room.
void percent_decode_into(std::string_view text, std::string& out);
std::optional<std::string> encode_link_target(LinkKind kind, std::string_view text);
std::optional<ByteRange> wiki_target_range(std::string_view text, ByteRange link);
std::optional<ByteRange> markdown_target_range(std::string_view text, ByteRange link,
                                               std::string_view destination,
                                               std::string_view marker);

// Ranges a link rewrite must not touch: code, math, HTML, and links and images whole.
std::vector<ByteRange> protected_link_ranges(std::string_view text, std::size_t from);

// Drops every candidate edit (anything with `start` and `end`) that overlaps a protected
// range of the text from `from` on; ranges that only touch do not overlap.
template <typename Edit>
std::vector<Edit> rewrite_links(std::string_view text, std::size_t from, std::vector<Edit> edits) {
    const auto ranges = protected_link_ranges(text, from);
    std::vector<Edit> kept;
    kept.reserve(edits.size());
    for (Edit& e : edits) {
        bool overlaps = false;
        for (const ByteRange& r : ranges) {
            if (r.first < e.end && e.start < r.second) {
                overlaps = true;
                break;
            }
        }
        if (!overlaps) kept.push_back(std::move(e));
    }
    return kept;
}

}  // namespace tavrik
