#include "core/vault/note_entry.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <chrono>
#include <cstdint>

#include "core/markdown/links.h"
#include "core/markdown/properties.h"
#include "core/markdown/property_lines.h"
#include "core/markdown/tags_and_links.h"
#include "core/markdown/waypoint_range.h"
#include "core/vault/text_file.h"
#include "fs/disk_file.h"
#include "shared/text_case.h"

namespace tavrik {
namespace {

// A link's target as it is sorted: its first sixteen bytes as two big-endian numbers (zeros
// past its end), which order two targets that differ there, the rest compared only on a tie.
struct LinkTargetKey {
    std::uint64_t head[2];
    const char* data;
    std::uint32_t size;
    std::uint32_t index;
};

std::uint64_t target_head_bytes(const char* p, std::size_t n) {
    if (n >= 8) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        if constexpr (std::endian::native == std::endian::little) x = __builtin_bswap64(x);
        return x;
    }
    std::uint64_t x = 0;
    for (std::size_t i = 0; i < n; ++i) x |= std::uint64_t{static_cast<unsigned char>(p[i])} << (56 - 8 * i);
    return x;
}

LinkTargetKey link_target_key(const std::string& target, std::uint32_t index) {
    const std::size_t n = target.size();
    return {{target_head_bytes(target.data(), n), n > 8 ? target_head_bytes(target.data() + 8, n - 8) : 0},
            target.data(),
            static_cast<std::uint32_t>(n),
            index};
}

// Byte order of the targets: where the heads tie, their first min(16, sizes) bytes are equal.
bool link_target_less(const LinkTargetKey& a, const LinkTargetKey& b) {
    if (a.head[0] != b.head[0]) return a.head[0] < b.head[0];
    if (a.head[1] != b.head[1]) return a.head[1] < b.head[1];
    const std::size_t same = std::min<std::size_t>({16, a.size, b.size});
    return std::string_view(a.data + same, a.size - same) < std::string_view(b.data + same, b.size - same);
}

bool link_target_equal(const LinkTargetKey& a, const LinkTargetKey& b) {
    return a.size == b.size && a.head[0] == b.head[0] && a.head[1] == b.head[1] &&
           (a.size <= 16 || std::memcmp(a.data + 16, b.data + 16, a.size - 16) == 0);
}

// The links' targets into out, sorted by bytes, each once; each target moves once. Targets
// of 4 GiB or more are beyond any note read.
void sort_link_targets(std::vector<NoteLink>& links, std::vector<std::string>& out) {
    thread_local std::vector<LinkTargetKey> keys;
    keys.clear();
    keys.reserve(links.size());
    for (std::size_t i = 0; i < links.size(); ++i)
        keys.push_back(link_target_key(links[i].target, static_cast<std::uint32_t>(i)));
    std::sort(keys.begin(), keys.end(), link_target_less);
    keys.erase(std::unique(keys.begin(), keys.end(), link_target_equal), keys.end());
    out.reserve(keys.size());
    for (const LinkTargetKey& key : keys) out.push_back(std::move(links[key.index].target));
    if (keys.capacity() > 4096) std::vector<LinkTargetKey>().swap(keys);
}

}  // namespace

NoteEntry build_note_entry(std::string_view text, std::optional<std::vector<std::string>> tags) {
    text = without_byte_order_mark(text);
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
    sort_link_targets(links, entry.links);
    entry.links_digest = link_digest(entry.links);
    entry.links_digested = true;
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
