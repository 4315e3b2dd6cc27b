#include "core/history/legacy_history.h"

#include "core/history/history_fields.h"
#include "core/history/version_list.h"
#include "core/vault/text_file.h"
#include "fs/prefix_varint.h"
#include "shared/utf8.h"
#include "fs/vault_path.h"

namespace tavrik {
namespace {

constexpr std::string_view kHeader = "tavrik history 1\n";
// A converted history has the shape save_version gives: whole objects every 20 versions.
constexpr std::uint64_t kMaxPatchDepth = 19;

// One record at pos; none when it does not read, check or apply.
std::optional<LegacyRecord> read_record(std::string_view text, std::size_t& pos,
                                        const LegacyRecord* previous) {
    const std::size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) return std::nullopt;
    const std::string_view header = text.substr(pos, lf - pos);

    // kind, time, hash, length; the length runs to the next TAB or the end of the line.
    const auto fields = tab_fields(header);
    if (fields.size() < 4 || fields[0].size() != 1) return std::nullopt;
    const char kind = fields[0][0];
    auto time = parse_u64_field(fields[1]);
    auto hash = parse_hex_u64_field(fields[2]);
    auto length = parse_u64_field(fields[3]);
    if (!time || !hash || !length) return std::nullopt;

    const std::size_t body_start = lf + 1;
    if (*length > text.size() - body_start) return std::nullopt;
    const std::size_t body_end = body_start + static_cast<std::size_t>(*length);
    if (!at_char_boundary(text, body_start) || !at_char_boundary(text, body_end)) {
        return std::nullopt;
    }
    const std::string_view body = text.substr(body_start, body_end - body_start);

    LegacyRecord record{*time, {}};
    if (kind == 'W') {
        record.text = std::string(body);
    } else if (kind == 'P' && previous) {
        auto ops = parse_patch(body);
        if (!ops) return std::nullopt;
        auto applied = apply_patch(previous->text, *ops);
        if (!applied) return std::nullopt;
        record.text = std::move(*applied);
    } else {
        return std::nullopt;
    }
    if (fnv1a64(record.text) != *hash) return std::nullopt;
    pos = body_end + 1;  // the separator byte, whatever it is
    return record;
}

// A name beside the old file that no reader takes for a history: "<name>.damaged", then
// "<name>.damaged-2" and so on when that is taken.
std::optional<std::string> aside_path(Fs& fs, std::string_view path) {
    const std::string base = std::string(path) + ".damaged";
    if (!fs.exists(base)) return base;
    for (int n = 2; n < 1000; ++n) {
        std::string candidate = base + "-" + std::to_string(n);
        if (!fs.exists(candidate)) return candidate;
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path legacy_history_path(const HistoryStore& store, std::string_view note) {
    std::filesystem::path path = disk_path_of(store.history_root, note);
    path.replace_filename(path.filename().string() + ".history");
    return path;
}

std::vector<LegacyRecord> read_legacy_history(std::string_view text, bool* damaged) {
    std::vector<LegacyRecord> records;
    bool stopped = !text.empty();
    if (text.size() >= kHeader.size() && text.substr(0, kHeader.size()) == kHeader) {
        std::size_t pos = kHeader.size();
        stopped = false;
        while (pos < text.size()) {
            auto record = read_record(text, pos, records.empty() ? nullptr : &records.back());
            if (!record) {
                stopped = true;
                break;
            }
            records.push_back(std::move(*record));
        }
    }
    if (damaged) *damaged = stopped;
    return records;
}

LegacyMigration migrate_legacy_history(const HistoryStore& store, std::string_view note) {
    LegacyMigration result;
    const auto path = store.vault_path(legacy_history_path(store, note));
    if (!path) return result;
    auto bytes = store.fs->read(*path);
    if (!bytes || !is_utf8(*bytes)) return result;

    bool damaged = false;
    const std::vector<LegacyRecord> records = read_legacy_history(*bytes, &damaged);

    std::string lines;
    std::uint64_t count = 0;
    const LegacyRecord* previous = nullptr;
    std::string previous_id;
    std::optional<std::string> previous_digest;
    for (const LegacyRecord& record : records) {
        HistoryObject object{HistoryObject::Whole{record.text}};
        if (previous && count + 1 <= kMaxPatchDepth) {
            count += 1;
            object.value =
                HistoryObject::Patch{previous_id, count, make_patch(previous->text, record.text)};
        } else {
            count = 0;
        }
        auto id = store.write_object(object);
        if (!id) return result;  // the old file stays for the next attempt
        std::string digest = object_id(record.text);
        lines += format_list_line(record.time, *id, digest, previous_digest);
        previous = &record;
        previous_id = std::move(*id);
        previous_digest = std::move(digest);
    }

    const auto list = list_file_path(store, note);
    const auto list_path = store.vault_path(list);
    if (!list_path) return result;
    if (!append_vault_file(*store.fs, *list_path, lines)) return result;
    result.converted = records.size();

    if (damaged) {
        // What did not read may still be worth recovering by hand: keep it aside.
        if (auto aside = aside_path(*store.fs, *path); aside && store.fs->rename(*path, *aside)) {
            result.kept_aside = std::move(*aside);
        }
        return result;
    }
    (void)store.fs->remove(*path);
    return result;
}

}  // namespace tavrik
