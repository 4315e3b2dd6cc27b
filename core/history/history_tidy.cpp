#include "core/history/history_tidy.h"

#include <istream>
#include <set>
#include <vector>

#include "core/history/history_fields.h"
#include "core/history/version_list.h"
#include "core/vault/text_file.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

// The first line of an object, LF included, read through a bounded buffer so a large whole
// object is never read in full.
std::string first_line(std::istream& in) {
    std::string line;
    char buffer[8192];
    while (in) {
        in.read(buffer, sizeof buffer);
        const std::string_view got(buffer, static_cast<std::size_t>(in.gcount()));
        if (got.empty()) break;
        const std::size_t lf = got.find('\n');
        if (lf != std::string_view::npos) {
            line.append(got.substr(0, lf + 1));
            return line;
        }
        line.append(got);
    }
    return line;
}

bool is_object_name(std::string_view name) {
    if (name.size() != 32) return false;
    for (char c : name) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

}  // namespace

std::filesystem::path tidy_record_path(const HistoryStore& store) {
    return store.history_root / ("unused." + store.device);
}

std::map<std::string, std::uint64_t, std::less<>> parse_tidy_record(std::string_view text) {
    std::map<std::string, std::uint64_t, std::less<>> record;
    for (std::string_view line : text_lines(text)) {
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        auto time = parse_u64_field(line.substr(tab + 1));
        if (!time) continue;
        record[std::string(line.substr(0, tab))] = *time;
    }
    return record;
}

Result<std::uint64_t> maybe_tidy(const HistoryStore& store, std::uint64_t now) {
    if (const auto path = store.vault_path(tidy_record_path(store))) {
        if (auto bytes = store.fs->read(*path); bytes && is_utf8(*bytes)) {
            std::string_view first = *bytes;
            if (const std::size_t lf = first.find('\n'); lf != std::string_view::npos) {
                first = first.substr(0, lf);
                if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
            }
            constexpr std::string_view kTidied = "tidied\t";
            if (first.substr(0, kTidied.size()) == kTidied) {
                auto last = parse_u64_field(first.substr(kTidied.size()));
                if (last && (now < *last || now - *last < kTidyInterval)) return std::uint64_t{0};
            }
        }
    }
    return tidy_history(store, now);
}

Result<std::uint64_t> tidy_history(const HistoryStore& store, std::uint64_t now) {
    Fs& fs = *store.fs;

    // Mark: every object a readable list line names.
    const auto notes = store.vault_path(store.history_root / "notes");
    if (!notes) return make_error("the lists aren't in the vault");
    auto lists = list_files_below(fs, *notes);
    if (!lists) return std::move(lists).take_error();
    std::vector<std::string> stack;
    for (const std::string& list : *lists) {
        auto bytes = fs.read(list);
        if (!bytes) return std::move(bytes).take_error();
        // Line by line, as the lists are read: a garbled line keeps the objects of the others.
        for (std::string_view line : text_lines(*bytes)) {
            if (!is_utf8(line)) continue;
            if (auto entry = parse_list_line(line)) stack.push_back(std::move(entry->object));
        }
    }

    // Mark: the bases of reachable patches, however long the chain.
    std::set<std::string, std::less<>> seen;
    while (!stack.empty()) {
        std::string id = std::move(stack.back());
        stack.pop_back();
        if (!seen.insert(id).second) continue;
        const auto path = store.vault_path(object_path(store.history_root, id));
        if (!path) continue;
        auto stream = fs.open_read(*path);
        if (!stream) continue;
        const std::string line = first_line(**stream);
        if (!is_utf8(line)) continue;
        std::string_view header = line;
        if (!header.empty() && header.back() == '\n') header.remove_suffix(1);
        const auto fields = tab_fields(header);
        if (fields.size() >= 2 && fields[0] == "P") stack.emplace_back(fields[1]);
    }

    std::map<std::string, std::uint64_t, std::less<>> previous;
    const auto record_path = store.vault_path(tidy_record_path(store));
    if (record_path) {
        if (auto bytes = fs.read(*record_path); bytes && is_utf8(*bytes)) {
            previous = parse_tidy_record(*bytes);
        }
    }
    std::string record = "tidied\t" + std::to_string(now) + "\n";

    // Sweep.
    const auto objects = store.vault_path(store.history_root / "objects");
    if (!objects) return make_error("the objects aren't in the vault");
    auto files = list_files_below(fs, *objects);
    if (!files) return std::move(files).take_error();
    std::uint64_t removed = 0;
    for (const std::string& file : *files) {
        const std::size_t slash = file.rfind('/');
        const std::string_view name =
            slash == std::string::npos ? std::string_view(file) : std::string_view(file).substr(slash + 1);
        if (!is_object_name(name) || seen.contains(name)) continue;
        const auto known = previous.find(name);
        const std::uint64_t first = known == previous.end() ? now : known->second;
        const std::uint64_t age = first > now ? 0 : now - first;
        if (age >= kUnusedGrace && fs.remove(file)) {
            ++removed;
            continue;
        }
        record += std::string(name) + "\t" + std::to_string(first) + "\n";
    }

    if (!record_path) return make_error("the list isn't in the vault");
    if (auto written = write_vault_file(fs, *record_path, record); !written) {
        return std::move(written).take_error();
    }
    return removed;
}

}  // namespace tavrik
