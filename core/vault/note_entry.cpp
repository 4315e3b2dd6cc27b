#include "core/vault/note_entry.h"

#include <algorithm>
#include <chrono>

#include "core/markdown/links.h"
#include "core/markdown/properties.h"
#include "core/markdown/property_lines.h"
#include "core/markdown/tags.h"
#include "core/vault/note_path.h"
#include "core/vault/text_case.h"
#include "fs/disk_fs.h"

namespace tavrik {
namespace {

// A waypoint block outside fenced code: a "%% Waypoint %%" line, or a "%% Begin Waypoint %%"
// line closed by a later "%% End Waypoint %%" line; marker lines compared trimmed.
bool has_waypoint_block(std::string_view text) {
    if (text.find("Waypoint %%") == std::string_view::npos) return false;
    char fence = 0;
    bool begun = false;
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = vault::trim_blanks(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.size() >= 3 && (line.substr(0, 3) == "```" || line.substr(0, 3) == "~~~")) {
            if (fence == 0) fence = line[0];
            else if (fence == line[0]) fence = 0;
            continue;
        }
        if (fence != 0) continue;
        if (!begun) {
            if (line == "%% Begin Waypoint %%") begun = true;
            else if (line == "%% Waypoint %%") return true;
        } else if (line == "%% End Waypoint %%") {
            return true;
        }
    }
    return false;
}

}  // namespace

NoteEntry build_note_entry(std::string_view text, std::optional<std::vector<std::string>> tags) {
    NoteEntry entry;
    for (NoteLink& link : note_links(text)) entry.links.push_back(std::move(link.target));
    std::sort(entry.links.begin(), entry.links.end());
    entry.links.erase(std::unique(entry.links.begin(), entry.links.end()), entry.links.end());
    entry.tags = tags ? std::move(*tags) : extract_tags(text);
    entry.color = property_value(text, "color");
    entry.icon = property_value(text, "icon");
    entry.title = property_value(text, "title");
    ByteSpan span = parse_properties(text).span;
    if (span.end > span.start && span.end - span.start <= kMaxKeptFrontMatter && span.end <= text.size()) {
        entry.front_matter = std::string(text.substr(span.start, span.end - span.start));
    }
    entry.has_waypoint = has_waypoint_block(text);
    return entry;
}

std::string tag_key(std::string_view tag) {
    while (!tag.empty() && tag.front() == '#') tag.remove_prefix(1);
    return vault::lower_text(tag);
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
