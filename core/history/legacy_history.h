#pragma once
// Single-file histories of an earlier form: every version of a note in one file beside the
// store's folders. Read once and turned into objects and list lines.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/history_store.h"

namespace tavrik {

struct LegacyRecord {
    std::uint64_t time = 0;
    std::string text;

    friend bool operator==(const LegacyRecord&, const LegacyRecord&) = default;
};

std::filesystem::path legacy_history_path(const HistoryStore& store, std::string_view note);

// The records up to the first one that does not read, check or apply. damaged is set when
// reading stopped before the end of the file.
std::vector<LegacyRecord> read_legacy_history(std::string_view text, bool* damaged = nullptr);

struct LegacyMigration {
    std::size_t converted = 0;  // versions turned into list lines
    // Where a damaged file was kept aside, when it was; empty otherwise.
    std::string kept_aside;
};

// Converts the note's single-file history, if it has one, and removes it. A file that stops
// reading before its end is renamed aside instead of removed, so nothing it held is lost.
LegacyMigration migrate_legacy_history(const HistoryStore& store, std::string_view note);

}  // namespace tavrik
