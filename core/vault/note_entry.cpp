#include "core/vault/note_entry.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "core/markdown/links.h"
#include "core/markdown/properties.h"
#include "core/markdown/property_lines.h"
#include "core/markdown/tags_and_links.h"
#include "core/markdown/waypoint_range.h"
#include "shared/text_case.h"
#include "fs/disk_fs.h"

namespace tavrik {

NoteEntry build_note_entry(std::string_view text, std::optional<std::vector<std::string>> tags) {
    NoteEntry entry;
    // The front matter's lines are read once for the tags and the three looks.
    const auto front_lines = front_matter_lines(text);
    std::vector<NoteLink> links;
    if (tags) {
        entry.tags = std::move(*tags);
        links = note_links(text);
    } else {
        TagsAndLinks found = tags_and_links(text, front_lines);
        entry.tags = std::move(found.tags);
        links = std::move(found.links);
    }
    // The targets sorted by bytes, each once: positions are sorted, so that the strings move
    // once.
    std::vector<std::uint32_t> order(links.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::uint32_t>(i);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return links[a].target < links[b].target; });
    entry.links.reserve(links.size());
    for (std::uint32_t i : order) {
        if (!entry.links.empty() && entry.links.back() == links[i].target) continue;
        entry.links.push_back(std::move(links[i].target));
    }
    if (front_lines) {
        entry.color = property_value(*front_lines, "color");
        entry.icon = property_value(*front_lines, "icon");
        entry.title = property_value(*front_lines, "title");
    }
    const ByteSpan span = front_matter_span(text);
    if (span.end > span.start && span.end - span.start <= kMaxKeptFrontMatter && span.end <= text.size()) {
        entry.front_matter = std::string(text.substr(span.start, span.end - span.start));
    }
    entry.has_waypoint = find_waypoint(text).has_value();
    return entry;
}

std::string tag_key(std::string_view tag) {
    while (!tag.empty() && tag.front() == '#') tag.remove_prefix(1);
    return lower_text(tag);
}

std::optional<FileStamp> stamp_of(const FsMeta& meta) {
    if (!meta.modified) return std::nullopt;
    auto since_epoch = meta.modified->time_since_epoch();
    if (since_epoch.count() < 0) return std::nullopt;
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    return FileStamp{static_cast<std::uint64_t>(ns), meta.len};
}

std::optional<FileStamp> disk_stamp_of(const std::filesystem::path& path) {
    auto found = modified_and_size(path);
    if (!found) return std::nullopt;
    return FileStamp{found->first, found->second};
}

}  // namespace tavrik
