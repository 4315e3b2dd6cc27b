#include "core/history/version_list.h"

#include <algorithm>

#include "core/history/history_fields.h"
#include "core/history/legacy_history.h"
#include "core/history/note_lineage.h"
#include "core/vault/note_path.h"
#include "core/vault/text_file.h"
#include "shared/utf8.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

constexpr std::uint64_t kHour = 3'600;
constexpr std::string_view kOutsideField = "outside";
constexpr std::uint64_t kDay = 86'400;
constexpr std::uint64_t kWeek = 604'800;
constexpr std::uint64_t kNinetyDays = 7'776'000;

std::string_view last_component(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::filesystem::path notes_path(const HistoryStore& store, std::string_view note) {
    return disk_path_of(store.history_root / "notes", note);
}

struct Bucket {
    int cls = 0;  // 0: younger than a day, kept whatever its bucket
    std::uint64_t quotient = 0;
    friend bool operator==(const Bucket&, const Bucket&) = default;
};

std::uint64_t age_of(std::uint64_t t, std::uint64_t now) { return t > now ? 0 : now - t; }

// now < t + span, without the sum wrapping for a time near the end of the range.
bool sooner_than(std::uint64_t now, std::uint64_t t, std::uint64_t span) {
    return now < t || now - t < span;
}

Bucket bucket_of(std::uint64_t t, std::uint64_t now) {
    const std::uint64_t age = age_of(t, now);
    if (age < kDay) return {0, 0};
    if (age < kWeek) return {1, t / kHour};
    if (age < kNinetyDays) return {2, t / kDay};
    return {3, t / kWeek};
}

}  // namespace

std::optional<VersionEntry> parse_list_line(std::string_view line) {
    // time, object and digest must each be followed by a TAB; of the fields after the parent
    // only "outside" means anything.
    const auto fields = tab_fields(line);
    if (fields.size() < 4) return std::nullopt;
    auto time = parse_u64_field(fields[0]);
    if (!time) return std::nullopt;
    VersionEntry entry;
    entry.time = *time;
    entry.object = std::string(fields[1]);
    entry.digest = std::string(fields[2]);
    if (fields[3] != "-") entry.parent = std::string(fields[3]);
    entry.outside = fields.size() > 4 && fields[4] == kOutsideField;
    return entry;
}

std::string format_list_line(std::uint64_t time, std::string_view object, std::string_view digest,
                             const std::optional<std::string>& parent, bool outside) {
    std::string line = std::to_string(time);
    line += '\t';
    line += object;
    line += '\t';
    line += digest;
    line += '\t';
    line += parent ? *parent : std::string("-");
    if (outside) {
        line += '\t';
        line += kOutsideField;
    }
    line += '\n';
    return line;
}

std::filesystem::path list_file_path(const HistoryStore& store, std::string_view note) {
    std::filesystem::path path = notes_path(store, note);
    path.replace_filename(path.filename().string() + "." + store.device + ".log");
    return path;
}

std::optional<std::string> list_file_device(std::string_view entry_name,
                                            std::string_view note_name) {
    const std::size_t prefix = note_name.size() + 1;
    constexpr std::string_view kSuffix = ".log";
    if (entry_name.size() < prefix + kSuffix.size()) return std::nullopt;
    if (!vault::equals_ascii_nocase(entry_name.substr(0, note_name.size()), note_name) ||
        entry_name[note_name.size()] != '.') {
        return std::nullopt;
    }
    if (entry_name.substr(entry_name.size() - kSuffix.size()) != kSuffix) return std::nullopt;
    const std::string_view device =
        entry_name.substr(prefix, entry_name.size() - prefix - kSuffix.size());
    if (device.empty() || device.find('.') != std::string_view::npos) return std::nullopt;
    return std::string(device);
}

std::vector<ListFile> list_files_of(const HistoryStore& store, std::string_view note) {
    std::vector<ListFile> files;
    const std::filesystem::path folder = notes_path(store, note).parent_path();
    const auto vault_folder = store.vault_path(folder);
    if (!vault_folder) return files;
    auto entries = store.fs->list(std::string_view(*vault_folder));
    if (!entries) return files;
    const std::string_view name = last_component(note);
    for (const ListEntry& entry : *entries) {
        if (auto device = list_file_device(entry.name, name)) {
            files.push_back({std::move(*device), folder / entry.name});
        }
    }
    std::sort(files.begin(), files.end(), [](const ListFile& a, const ListFile& b) {
        if (a.device != b.device) return a.device < b.device;
        return a.path < b.path;
    });
    return files;
}

std::vector<VersionEntry> HistoryStore::list_versions(std::string_view note) const {
    migrate_legacy_history(*this, note);
    std::vector<VersionEntry> entries;
    for (const LineageItem& item : note_lineage(*this, note)) {
        for (const ListFile& file : list_files_of(*this, item.path)) {
            const auto path = vault_path(file.path);
            if (!path) continue;
            auto bytes = fs->read(*path);
            if (!bytes) continue;
            // A line cut by a crash or garbled is skipped alone; the lines around it still read.
            for (std::string_view line : text_lines(*bytes)) {
                if (!is_utf8(line)) continue;
                auto entry = parse_list_line(line);
                if (!entry || entry->time <= item.from || entry->time > item.to) continue;
                entry->device = file.device;
                entry->path = item.path;
                entries.push_back(std::move(*entry));
            }
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const VersionEntry& a, const VersionEntry& b) {
        if (a.time != b.time) return a.time < b.time;
        if (a.device != b.device) return a.device < b.device;
        return a.path < b.path;
    });
    // The same line reached twice (a list converted again, overlapping windows) is one version.
    std::vector<VersionEntry> unique;
    unique.reserve(entries.size());
    for (VersionEntry& entry : entries) {
        if (!unique.empty()) {
            const VersionEntry& prev = unique.back();
            if (prev.time == entry.time && prev.digest == entry.digest &&
                prev.device == entry.device && prev.path == entry.path) {
                continue;
            }
        }
        unique.push_back(std::move(entry));
    }
    return unique;
}

std::optional<std::string> HistoryStore::read_version_text(const VersionEntry& entry,
                                                           TextCache& cache) const {
    auto text = resolve_object_text(*this, entry.object, cache);
    if (!text || object_id(*text) != entry.digest) return std::nullopt;
    return text;
}

Result<bool> HistoryStore::save_version(std::string_view note, std::string_view text,
                                        std::uint64_t now, bool force, bool outside) const {
    if (auto bad = refuse_control_characters(note); !bad) return std::move(bad).take_error();
    if (text.size() > kMaxVersionedBytes) return false;
    const std::vector<VersionEntry> versions = list_versions(note);
    if (!force && !versions.empty() && sooner_than(now, versions.back().time, kVersionSpacing)) {
        return false;
    }

    TextCache cache;
    const VersionEntry* base = nullptr;
    std::string base_text;
    for (auto it = versions.rbegin(); it != versions.rend(); ++it) {
        if (auto found = read_version_text(*it, cache)) {
            base = &*it;
            base_text = std::move(*found);
            break;
        }
    }

    HistoryObject object{HistoryObject::Whole{std::string(text)}};
    if (base) {
        if (base_text == text) return false;
        if (!force && sooner_than(now, base->time, kVersionSpacing)) return false;
        if (auto base_object = read_object(base->object)) {
            const std::uint64_t depth =
                base_object->whole() ? 1 : base_object->patch()->depth + 1;
            if (depth < kWholeAtDepth) {
                object.value = HistoryObject::Patch{base->object, depth, make_patch(base_text, text)};
            }
        }
    }

    auto id = write_object(object);
    if (!id) return std::move(id).take_error();

    const auto list = list_file_path(*this, note);
    const auto list_path = vault_path(list);
    if (!list_path) return make_error(list.string() + " isn't in the vault");
    const std::optional<std::string> parent =
        base ? std::optional<std::string>(base->digest) : std::nullopt;
    std::string line = format_list_line(now, *id, object_id(text), parent, outside);
    // A list whose last line was cut short gets the new line after it, never glued onto it.
    if (auto before = fs->read(*list_path); before && !before->empty() && before->back() != '\n')
        line.insert(line.begin(), '\n');
    if (auto appended = append_vault_file(*fs, *list_path, line); !appended) {
        return std::move(appended).take_error();
    }

    const auto own = std::count_if(versions.begin(), versions.end(),
                                   [this](const VersionEntry& e) { return e.device == device; });
    if (static_cast<std::size_t>(own) >= kThinAtVersions) {
        if (auto thinned = thin_list(*this, note, now); !thinned) {
            return std::move(thinned).take_error();
        }
    }
    return true;
}

std::vector<std::size_t> thin_keep_indices(const std::vector<std::uint64_t>& times,
                                           std::uint64_t now) {
    std::vector<std::size_t> kept;
    const std::size_t n = times.size();
    for (std::size_t i = 0; i < n; ++i) {
        bool keep = age_of(times[i], now) < kDay || i + 1 == n || i == 0;
        if (!keep) {
            const std::uint64_t next = times[i + 1];
            keep = age_of(next, now) < kDay || !(bucket_of(next, now) == bucket_of(times[i], now));
        }
        if (keep) kept.push_back(i);
    }
    return kept;
}

std::string thin_list_text(std::string_view text, std::uint64_t now) {
    struct Piece {
        std::string_view raw;  // as in the file, without its LF
        bool readable;
    };
    std::vector<Piece> pieces;
    std::vector<std::uint64_t> times;
    std::vector<std::size_t> readable_at;  // piece index of each readable line
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t lf = text.find('\n', start);
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        const std::string_view raw = text.substr(start, end - start);
        start = lf == std::string_view::npos ? text.size() : lf + 1;
        std::string_view line = raw;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;
        auto entry = parse_list_line(line);
        if (entry) {
            times.push_back(entry->time);
            readable_at.push_back(pieces.size());
        }
        pieces.push_back({raw, entry.has_value()});
    }

    std::vector<bool> keep(pieces.size(), false);
    for (std::size_t i = 0; i < pieces.size(); ++i) keep[i] = !pieces[i].readable;
    for (std::size_t i : thin_keep_indices(times, now)) keep[readable_at[i]] = true;

    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!keep[i]) continue;
        out += pieces[i].raw;
        out += '\n';
    }
    return out;
}

Result<void> thin_list(const HistoryStore& store, std::string_view note, std::uint64_t now) {
    const auto path = store.vault_path(list_file_path(store, note));
    if (!path) return make_error("the list isn't in the vault");
    auto bytes = store.fs->read(*path);
    if (!bytes) return std::move(bytes).take_error();
    return write_vault_file(*store.fs, *path, thin_list_text(*bytes, now));
}

bool has_history(const HistoryStore& store, std::string_view note) {
    if (const auto legacy = store.vault_path(legacy_history_path(store, note))) {
        if (auto meta = store.fs->metadata(*legacy); meta && !meta->is_dir) return true;
    }
    return !store.list_versions(note).empty();
}

std::uint64_t history_list_bytes(const HistoryStore& store, std::string_view note) {
    std::uint64_t total = 0;
    if (const auto legacy = store.vault_path(legacy_history_path(store, note))) {
        if (auto meta = store.fs->metadata(*legacy)) total += meta->len;
    }
    for (const LineageItem& item : note_lineage(store, note)) {
        for (const ListFile& file : list_files_of(store, item.path)) {
            const auto path = store.vault_path(file.path);
            if (!path) continue;
            if (auto meta = store.fs->metadata(*path)) total += meta->len;
        }
    }
    return total;
}

}  // namespace tavrik
