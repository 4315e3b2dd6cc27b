#include "core/history/note_lineage.h"

#include <limits>

#include "core/history/history_fields.h"
#include "core/history/legacy_history.h"
#include "core/vault/note_path.h"
#include "core/vault/text_file.h"
#include "shared/utf8.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

constexpr std::uint64_t kEndOfTime = std::numeric_limits<std::uint64_t>::max();

std::filesystem::path moves_folder(const HistoryStore& store) {
    return store.history_root / "moves";
}

std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return parts;
}

// The components of path after those of folder, when folder's components begin path's.
std::optional<std::string> rest_under(std::string_view path, std::string_view folder) {
    const auto p = components(path);
    const auto f = components(folder);
    if (f.size() > p.size()) return std::nullopt;
    for (std::size_t i = 0; i < f.size(); ++i) {
        if (p[i] != f[i]) return std::nullopt;
    }
    std::string rest;
    for (std::size_t i = f.size(); i < p.size(); ++i) {
        rest += '/';
        rest += p[i];
    }
    return rest;
}

std::vector<MoveRecord> read_moves(const HistoryStore& store) {
    std::vector<MoveRecord> records;
    const auto folder = store.vault_path(moves_folder(store));
    if (!folder) return records;
    auto entries = store.fs->list(std::string_view(*folder));
    if (!entries) return records;
    for (const ListEntry& entry : *entries) {
        if (entry.is_dir) continue;
        auto path = join_vault_path(*folder, entry.name);
        if (!path) continue;
        auto bytes = store.fs->read(*path);
        if (!bytes || !is_utf8(*bytes)) continue;
        for (std::string_view line : text_lines(*bytes)) {
            if (auto record = parse_move_line(line)) records.push_back(std::move(*record));
        }
    }
    return records;
}

}  // namespace

std::optional<MoveRecord> parse_move_line(std::string_view line) {
    const auto fields = tab_fields(line);
    if (fields.size() < 3) return std::nullopt;
    auto time = parse_u64_field(fields[0]);
    if (!time) return std::nullopt;
    return MoveRecord{std::string(fields[1]), *time, std::string(fields[2])};
}

std::string format_move_line(const MoveRecord& record) {
    return std::to_string(record.time) + "\t" + record.old + "\t" + record.new_path + "\n";
}

std::string slash_path(std::string_view path) {
    std::string out = is_utf8(path) ? std::string(path) : vault::lossy_utf8(path);
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

Result<void> HistoryStore::record_move(std::string_view old_path, std::string_view new_path,
                                       std::uint64_t time) const {
    const auto log = moves_folder(*this) / (device + ".log");
    const auto path = vault_path(log);
    if (!path) return make_error(log.string() + " isn't in the vault");
    return append_vault_file(*fs, *path,
                           format_move_line({slash_path(old_path), time, slash_path(new_path)}));
}

Result<void> record_rename(const HistoryStore& store, std::string_view old_path,
                           std::string_view new_path, std::uint64_t time) {
    migrate_legacy_history(store, old_path);
    return store.record_move(old_path, new_path, time);
}

Result<void> HistoryStore::record_trash(std::string_view note, std::uint64_t time) const {
    migrate_legacy_history(*this, note);
    const std::string marker = ".trash/" + std::to_string(time) + "/" + slash_path(note);
    return record_move(note, marker, time);
}

std::vector<LineageItem> note_lineage(const HistoryStore& store, std::string_view note) {
    const std::vector<MoveRecord> moves = read_moves(store);
    auto last_move_away = [&moves](std::string_view path, std::uint64_t before) {
        std::uint64_t last = 0;
        for (const MoveRecord& m : moves) {
            if (m.old == path && m.time < before && m.time > last) last = m.time;
        }
        return last;
    };

    std::vector<LineageItem> items;
    items.push_back({std::string(note), last_move_away(note, kEndOfTime), kEndOfTime});
    for (std::size_t index = 0; index < items.size() && items.size() < kMaxLineageItems; ++index) {
        const LineageItem item = items[index];
        for (const MoveRecord& m : moves) {
            if (m.time < item.from || m.time > item.to) continue;
            auto rest = rest_under(item.path, m.new_path);
            if (!rest) continue;
            LineageItem candidate{m.old + *rest, 0, m.time};
            candidate.from = last_move_away(candidate.path, m.time);
            bool seen = false;
            for (const LineageItem& other : items) {
                if (other == candidate) { seen = true; break; }
            }
            if (!seen) items.push_back(std::move(candidate));
        }
    }
    return items;
}

}  // namespace tavrik
