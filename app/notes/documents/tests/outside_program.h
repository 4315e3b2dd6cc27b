#pragma once
// Another program at work on a vault's files, for the editor area's tests: writes that move
// the file's time on, and what the History kept of a note.

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "core/history/history_store.h"

namespace tavrik::testing_app {

// A file written again with a later time, as another program would.
inline void rewrite(const std::filesystem::path& path, const std::string& text, int seconds_later) {
    const auto before = std::filesystem::last_write_time(path);
    write_file(path, text);
    std::filesystem::last_write_time(path, before + std::chrono::seconds(seconds_later));
}

// Another program's save: a temporary file, later than the note, renamed over it.
inline void replace_by_rename(const std::filesystem::path& path, const std::string& text) {
    const std::filesystem::path temp = path.parent_path() / (path.filename().string() + ".tmp");
    write_file(temp, text);
    std::filesystem::last_write_time(temp, std::filesystem::last_write_time(path) + std::chrono::seconds(5));
    std::filesystem::rename(temp, path);
}

// The note's History versions, oldest first: their texts and whether another program's.
inline std::vector<std::pair<std::string, bool>> kept_versions(const App& app, const std::string& note) {
    const HistoryStore store = HistoryStore::open(app.fs, app.device_id);
    TextCache cache;
    std::vector<std::pair<std::string, bool>> kept;
    for (const VersionEntry& entry : store.list_versions(note))
        kept.emplace_back(store.read_version_text(entry, cache).value_or("?"), entry.outside);
    return kept;
}

}  // namespace tavrik::testing_app
