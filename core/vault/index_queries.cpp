#include "core/vault/index_queries.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <functional>
#include <iterator>

#include "core/markdown/links.h"
#include "core/markdown/properties.h"
#include "core/markdown/property_lines.h"
#include "core/markdown/unicode_text.h"
#include "core/vault/link_mentions.h"
#include "core/vault/link_target.h"
#include "core/vault/note_path.h"
#include "shared/hex.h"
#include "shared/text_case.h"
#include "core/vault/text_file.h"
#include "core/vault/vault_scan.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

std::string_view strip_quotes(std::string_view s) {
    auto quote = [](char c) { return c == '"' || c == '\''; };
    while (!s.empty() && quote(s.front())) s.remove_prefix(1);
    while (!s.empty() && quote(s.back())) s.remove_suffix(1);
    return s;
}

std::optional<double> finite_number(std::string_view s) {
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.front() == '+') return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> unix_seconds(const std::optional<FsTime>& time) {
    if (!time) return std::nullopt;
    auto seconds = std::chrono::floor<std::chrono::seconds>(time->time_since_epoch()).count();
    if (seconds < 0) return std::nullopt;
    return seconds;
}

std::size_t count_words(std::string_view body) {
    std::size_t words = 0;
    bool in_word = false;
    bool counted = false;
    for (std::size_t i = 0; i < body.size();) {
        char32_t c = mdtext::decode_utf8(body, i);
        if (mdtext::is_white_space(c)) {
            in_word = false;
            continue;
        }
        if (!in_word) {
            in_word = true;
            counted = false;
        }
        if (!counted && (mdtext::is_alphabetic(c) || mdtext::is_numeric(c))) {
            ++words;
            counted = true;
        }
    }
    return words;
}

// Entries one part of sorted_paths_of looks at, about: a smaller index is looked at on the
// calling thread alone.
constexpr std::size_t kEntriesPerPart = 16384;
// Link digests one part of link_candidates looks at.
constexpr std::size_t kDigestsPerPart = 131072;

// The paths of the entries `keep` takes, sorted. A large index is shared out among the kept
// threads (a rename at a million notes looks at every note's links), so `keep` must be safe to
// call on several threads at once.
std::vector<std::filesystem::path> sorted_paths_of(const VaultIndex& index,
                                                   const std::function<bool(const NoteEntry&)>& keep) {
    const std::size_t parts = entry_parts(index, kEntriesPerPart);
    std::vector<std::vector<std::filesystem::path>> found(parts);
    look_at_entries(index, parts, [&](std::size_t part, const NoteEntry& entry) {
        if (entry.path && keep(entry)) found[part].emplace_back(*entry.path);
    });
    std::vector<std::filesystem::path> out = std::move(found[0]);
    for (std::size_t p = 1; p < parts; ++p) std::move(found[p].begin(), found[p].end(), std::back_inserter(out));
    sort_unique_paths(out);
    return out;
}

}  // namespace

std::vector<std::filesystem::path> notes_with_tag(const VaultIndex& index, std::string_view tag) {
    std::string query = tag_key(tag);
    std::vector<std::filesystem::path> out;
    for (const auto& [key, notes] : index.tags) {
        if (!tag_key_matches(key, query)) continue;
        for (NoteId id : notes.notes) {
            const NoteEntry* entry = entry_by_id(index, id);
            if (entry && entry->path) out.emplace_back(*entry->path);
        }
    }
    sort_unique_paths(out);
    return out;
}

std::vector<TagCount> sorted_tags(const VaultIndex& index) {
    // Ordered by the key's first eight bytes read as one number, the whole keys compared only
    // where those are equal: the keys' bytes compared from the first took 20 ms at 50,000 tags.
    struct Keyed {
        std::uint64_t head;
        std::string_view key;
        const TagNotes* notes;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(index.tags.size());
    for (const auto& [key, notes] : index.tags) {
        std::uint64_t head = 0;
        for (std::size_t i = 0; i < 8; ++i)
            head = (head << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
        keyed.push_back({head, key, &notes});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.head != b.head ? a.head < b.head : a.key < b.key;
    });
    std::vector<TagCount> out;
    out.reserve(keyed.size());
    for (const Keyed& k : keyed) out.push_back(TagCount{k.notes->name, k.notes->notes.size()});
    return out;
}

std::vector<std::filesystem::path> backlinks(const VaultIndex& index, const LinkLookup& lookup,
                                             const std::filesystem::path& target) {
    std::string key = link_key_of(target.native());
    return sorted_paths_of(index, [&](const NoteEntry& entry) {
        if (same_path(*entry.path, target.native())) return false;
        std::filesystem::path note(*entry.path);
        std::filesystem::path folder = link_folder_of(lookup, note);
        for (const std::string& link : entry.links) {
            if (!link_target_mentions(link, key)) continue;
            const std::string* hit = resolve_link(lookup, folder, link);
            if (hit && same_path(*hit, target.native())) return true;
        }
        return false;
    });
}

std::vector<std::filesystem::path> link_candidates(const VaultIndex& index, std::string_view needle) {
    auto mentions = [&](const NoteEntry& entry) {
        return std::any_of(entry.links.begin(), entry.links.end(),
                           [&](const std::string& link) { return link_mentions(link, needle); });
    };
    const LinkDigest wanted = needle_digest(needle);
    const std::vector<LinkDigest>& digests = index.rows.digests;
    // A needle too short for a digest, or rows that are not the entries', looks at every entry.
    if (wanted == LinkDigest{} || index.rows.count != index.entries.size()) return sorted_paths_of(index, mentions);
    // The digests lie in one array: most notes are turned away there, unread.
    const std::size_t parts = std::max<std::size_t>(1, digests.size() / kDigestsPerPart);
    std::vector<std::vector<std::filesystem::path>> found(parts);
    run_chunk_tasks(
        parts,
        [&](std::size_t part) {
            for (std::size_t id = digests.size() * part / parts, end = digests.size() * (part + 1) / parts; id < end;
                 ++id) {
                if (!digest_may_mention(digests[id], wanted)) continue;
                const NoteEntry* entry = entry_by_id(index, id);
                if (entry && entry->path && mentions(*entry)) found[part].emplace_back(*entry->path);
            }
        },
        true, spawn_thread);
    std::vector<std::filesystem::path> out = std::move(found[0]);
    for (std::size_t p = 1; p < parts; ++p) std::move(found[p].begin(), found[p].end(), std::back_inserter(out));
    sort_unique_paths(out);
    return out;
}

std::vector<std::filesystem::path> notes_with_waypoint(const VaultIndex& index) {
    return sorted_paths_of(index, [](const NoteEntry& entry) { return entry.has_waypoint; });
}

std::vector<std::filesystem::path> unlinked_attachments(const VaultIndex& index,
                                                       const std::vector<VaultTreeNode>& tree,
                                                       std::span<const std::string> extra_texts) {
    std::vector<std::string> mentions;
    for (const auto& [id, entry] : index.entries) {
        for (const std::string& link : entry.links) mentions.push_back(decoded_lower_link(link));
    }
    for (const std::string& text : extra_texts) mentions.push_back(lower_text(text));

    std::vector<const VaultTreeNode*> attachments;
    collect_attachment_nodes(tree, attachments);
    std::vector<std::filesystem::path> out;
    for (const VaultTreeNode* node : attachments) {
        std::string key = link_key_of(node->path.native());
        bool linked = std::any_of(mentions.begin(), mentions.end(),
                                  [&](const std::string& m) { return m.find(key) != std::string::npos; });
        if (!linked) out.push_back(node->path);
    }
    return out;
}

namespace {

// An ASCII byte that no trim of white space takes away.
bool plain_edge(char c) { return c > ' ' && c < 0x7F; }

// Whether folders, percent-decoded, are printable ASCII: then decoding them can neither stop
// the decoding of the link (a control character) nor make its UTF-8 invalid, and the name
// decodes as it would in the whole.
bool decodes_to_printable_ascii(std::string_view folders) {
    for (std::size_t i = 0; i < folders.size(); ++i) {
        const auto c = static_cast<unsigned char>(folders[i]);
        if (c >= 0x80) return false;
        if (c != '%' || i + 2 >= folders.size()) continue;
        const int high = hex_digit_value(folders[i + 1]);
        const int low = high < 0 ? -1 : hex_digit_value(folders[i + 2]);
        if (low < 0) continue;
        const int byte = high * 16 + low;
        if (byte < 0x20 || byte >= 0x80) return false;
        i += 2;
    }
    return true;
}

}  // namespace

std::string_view linked_note_name_part(std::string_view link, std::string& room) {
    // One pass, by hand (find_first_of looks through its set once per byte): where the name
    // part ends, after which "/" or "\\" its name starts, and whether it holds a "%".
    std::size_t end = 0;
    std::size_t name_start = 0;
    bool percent = false;
    for (; end < link.size(); ++end) {
        const char c = link[end];
        if (c == '|' || c == '#') break;
        if (c == '/' || c == '\\') name_start = end + 1;
        percent |= c == '%';
    }
    // As link_name_part's trim and then the last folder taken off: the trim's start matters
    // only without a folder, its end always.
    std::string_view part = link.substr(name_start, end - name_start);
    if (name_start == 0 && !part.empty() && !plain_edge(part.front())) part = mdtext::trim_white_start(part);
    if (!part.empty() && !plain_edge(part.back())) part = mdtext::trim_white_end(part);
    if (percent) {
        // Most folders decode to plain text: the name alone is decoded then, otherwise the whole
        // name part.
        percent_decode_into(decodes_to_printable_ascii(link.substr(0, name_start)) ? part : link_name_part(link), room);
        part = room;
        // Decoding may make a folder's "/" of its own: the name is looked for in the decoded part.
        for (std::size_t at = part.size(); at-- > 0;) {
            if (part[at] == '/' || part[at] == '\\') {
                part.remove_prefix(at + 1);
                break;
            }
        }
    }
    if (part.size() >= 3 && part.substr(part.size() - 3) == ".md") part.remove_suffix(3);
    return part;
}

void linked_note_name_into(std::string_view link, std::string& out, std::string& room) {
    const std::string_view part = linked_note_name_part(link, room);
    const bool ascii = std::all_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) {
        out = lower_text(part);
        return;
    }
    out.assign(part);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
}

std::string linked_note_name(std::string_view link) {
    std::string name;
    std::string room;
    linked_note_name_into(link, name, room);
    return name;
}

std::vector<std::filesystem::path> notes_with_property(const VaultIndex& index, std::string_view key,
                                                       std::optional<std::string_view> value) {
    PropertyMatches matches = property_matches(std::string(key), std::nullopt, std::nullopt);
    if (value) {
        std::string wanted = lower_text(strip_quotes(mdtext::trim_white(*value)));
        matches.number = finite_number(wanted);
        matches.value = std::move(wanted);
    }
    return sorted_paths_of(index, [&](const NoteEntry& entry) { return matches(entry.front_matter); });
}

std::optional<NoteDates> note_dates(Fs& fs, std::string_view vault_path) {
    auto meta = fs.metadata(vault_path);
    if (!meta) return std::nullopt;
    NoteDates dates;
    dates.modified = unix_seconds(meta->modified);
    dates.created = unix_seconds(meta->created);
    dates.size = meta->len;
    if (!is_note_path(vault_path)) return dates;
    auto text = read_text(fs, vault_path);
    if (!text) return dates;
    (void)take_byte_order_mark(*text);
    dates.words = count_words(std::string_view(*text).substr(std::min(parse_properties(*text).span.end, text->size())));
    static constexpr std::string_view kCreated[] = {"created", "created_at", "date_created", "created_on", "date"};
    static constexpr std::string_view kUpdated[] = {"updated", "updated_at", "modified", "last_modified",
                                                    "date_modified"};
    dates.created_property = first_property_value(*text, kCreated);
    dates.updated_property = first_property_value(*text, kUpdated);
    return dates;
}

std::optional<std::string> first_property_value(std::string_view text, std::span<const std::string_view> keys) {
    for (std::string_view key : keys) {
        if (auto value = property_value(text, key)) return value;
    }
    return std::nullopt;
}

std::string_view link_name_part(std::string_view target) {
    // By hand: find_first_of looks through its set once per byte, most of the count of a
    // million notes' links.
    std::size_t end = 0;
    while (end < target.size() && target[end] != '|' && target[end] != '#') ++end;
    return mdtext::trim_white(target.substr(0, end));
}

std::vector<TextEdit> shift_edits(std::vector<TextEdit> edits, std::size_t offset) {
    for (TextEdit& e : edits) {
        e.start -= offset;
        e.end -= offset;
    }
    return edits;
}

std::string apply_text_edits(std::string_view text, std::span<const TextEdit> edits) {
    std::string out;
    out.reserve(text.size());
    std::size_t done = 0;
    for (const TextEdit& edit : edits) {
        assert(edit.start >= done && edit.start <= edit.end && edit.end <= text.size());
        out.append(text.substr(done, edit.start - done));
        out.append(edit.replacement);
        done = edit.end;
    }
    out.append(text.substr(done));
    return out;
}

bool is_file(Fs& fs, const std::filesystem::path& path) {
    auto vault_path = vault_path_of(fs.root(), path);
    if (!vault_path) return false;
    auto meta = fs.metadata(*vault_path);
    return meta && !meta->is_dir;
}

}  // namespace tavrik
