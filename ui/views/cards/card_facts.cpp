#include "ui/views/cards/card_facts.h"

#include <algorithm>
#include <array>
#include <istream>

#include <stb/stb_image.h>

#include "core/markdown/file_kinds.h"
#include "core/vault/note_path.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_index.h"
#include "fs/fs.h"
#include "fs/vault_path.h"
#include "shared/text_case.h"
#include "ui/views/cards/card_texts.h"

namespace tavrik {

namespace {

std::optional<std::int64_t> unix_time(const std::optional<FsTime>& time) {
    if (!time) return std::nullopt;
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time->time_since_epoch()).count();
    if (seconds < 0) return std::nullopt;
    return static_cast<std::int64_t>(seconds);
}

// A copy of the node keeping only the first `budget` entries below it, in walk order.
VaultTreeNode capped_copy(const VaultTreeNode& node, std::size_t& budget) {
    VaultTreeNode copy{node.name, node.path, std::nullopt};
    if (!node.children) return copy;
    copy.children.emplace();
    for (const VaultTreeNode& child : *node.children) {
        if (budget == 0) break;
        --budget;
        copy.children->push_back(capped_copy(child, budget));
    }
    return copy;
}

// Every entry below the node, by kind.
void count_entries(const VaultTreeNode& node, CardFactsRequest& out) {
    if (!node.children) return;
    for (const VaultTreeNode& child : *node.children) {
        if (child.children) {
            ++out.folders;
            count_entries(child, out);
        } else if (is_note_path(child.path.native())) {
            ++out.notes;
        } else {
            ++out.files;
        }
    }
}

void collect_tags(const VaultTreeNode& node, const VaultIndex& index, CardTagTable& out) {
    if (node.children) {
        for (const VaultTreeNode& child : *node.children) collect_tags(child, index, out);
        return;
    }
    if (!is_note_path(node.path.native())) return;
    const std::vector<std::string>& tags = note_tags(index, node.path);
    if (!tags.empty()) out.emplace(node.path.native(), tags);
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> read_dimensions(Fs& fs, std::string_view vault_path) {
    auto stream = fs.open_read(vault_path);
    if (!stream.ok() || !*stream) return std::nullopt;
    std::array<char, 8192> buffer{};
    (*stream)->read(buffer.data(), buffer.size());
    std::streamsize got = (*stream)->gcount();
    if (got <= 0) return std::nullopt;
    return picture_dimensions(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
}

std::optional<std::string> folder_note_description(const std::filesystem::path& note, Fs& fs) {
    std::optional<std::string> vault_path = vault_path_of(fs.root(), note);
    if (!vault_path) return std::nullopt;
    FsResult<std::string> text = read_text(fs, *vault_path);
    if (!text.ok()) return std::nullopt;
    return folder_description(*text);
}

}  // namespace

std::optional<std::pair<std::uint32_t, std::uint32_t>> picture_dimensions(std::string_view header) {
    int w = 0, h = 0, comp = 0;
    if (header.empty() || header.size() > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(header.data()), static_cast<int>(header.size()),
                               &w, &h, &comp))
        return std::nullopt;
    if (w <= 0 || h <= 0) return std::nullopt;
    return std::make_pair(static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h));
}

void summarize_folder(const std::vector<VaultTreeNode>& children, Fs& fs, const CardTagTable& tags,
                      FolderSummary& summary, std::unordered_map<std::string, TagCount>& tag_table,
                      std::size_t& visited) {
    for (const VaultTreeNode& child : children) {
        if (visited >= card_walk_limit) return;
        ++visited;
        if (child.children) {
            ++summary.folders;
            summarize_folder(*child.children, fs, tags, summary, tag_table, visited);
            continue;
        }
        const std::string& path = child.path.native();
        if (!is_note_path(path)) {
            ++summary.files;
            continue;
        }
        ++summary.notes;
        if (std::optional<std::string> vault_path = vault_path_of(fs.root(), child.path)) {
            auto meta = fs.metadata(*vault_path);
            if (meta.ok()) {
                if (std::optional<std::int64_t> modified = unix_time(meta->modified))
                    summary.recent.push_back({child.path, *modified});
            }
        }
        if (auto found = tags.find(path); found != tags.end()) {
            for (const std::string& tag : found->second) {
                auto [slot, fresh] = tag_table.try_emplace(lower_text(tag), TagCount{tag, 0});
                ++slot->second.notes;
            }
        }
    }
}

CardFactsRequest card_facts_request(const VaultTreeNode& item, const VaultIndex& index) {
    CardFactsRequest request;
    std::size_t budget = card_walk_limit;
    request.item = capped_copy(item, budget);
    count_entries(item, request);
    collect_tags(request.item, index, request.tags);
    if (const VaultTreeNode* note = folder_note_of(item)) request.folder_note = note->path;
    return request;
}

CardFacts build_card_facts_from(const CardFactsRequest& request, Fs& fs, double now) {
    const VaultTreeNode& item = request.item;
    CardFacts facts;
    facts.path = item.path;
    facts.made_at = now;
    std::optional<std::string> vault_path = vault_path_of(fs.root(), item.path);
    if (vault_path) {
        auto meta = fs.metadata(*vault_path);
        if (meta.ok()) {
            facts.size = meta->len;
            facts.modified = unix_time(meta->modified);
        }
    }
    if (!item.children) {
        facts.note = vault_path ? note_dates(fs, *vault_path) : std::nullopt;
        facts.read = facts.note.has_value();
        if (vault_path && is_image_path(item.path.native())) facts.dimensions = read_dimensions(fs, *vault_path);
        return facts;
    }
    FolderSummary summary;
    std::unordered_map<std::string, TagCount> tag_table;
    std::size_t visited = 0;
    summarize_folder(*item.children, fs, request.tags, summary, tag_table, visited);
    // The walk stops early in a large folder; the counts are the whole tree's.
    summary.notes = std::max(summary.notes, request.notes);
    summary.folders = std::max(summary.folders, request.folders);
    summary.files = std::max(summary.files, request.files);
    std::stable_sort(summary.recent.begin(), summary.recent.end(),
                     [](const RecentNote& a, const RecentNote& b) { return a.modified > b.modified; });
    if (summary.recent.size() > card_recent_limit) summary.recent.resize(card_recent_limit);
    for (auto& [key, tag] : tag_table) summary.tags.push_back(std::move(tag));
    std::sort(summary.tags.begin(), summary.tags.end(), [](const TagCount& a, const TagCount& b) {
        if (a.notes != b.notes) return a.notes > b.notes;
        return a.name < b.name;
    });
    if (summary.tags.size() > card_tag_limit) summary.tags.resize(card_tag_limit);
    facts.folder = std::move(summary);
    if (request.folder_note) facts.description = folder_note_description(*request.folder_note, fs);
    return facts;
}

}  // namespace tavrik
