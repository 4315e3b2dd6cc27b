#pragma once
// The version compare overlay's request: the note, the version shown, the comparison mode, the
// view's marks and the line diff with the key it was worked out for.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/history/history_object.h"
#include "core/history/version_text.h"
#include "ui/shell/panels/compare_mode.h"

namespace tavrik {

struct CompareDiffKey {
    std::size_t index = 0;
    CompareMode mode = CompareMode::AgainstBefore;
    std::uint64_t source = 0;  // marks the note's current text
    friend bool operator==(const CompareDiffKey&, const CompareDiffKey&) = default;
};

struct VersionCompare {
    std::filesystem::path note;  // disk path
    std::uint64_t time = 0;      // the shown version: its time and object
    std::string object;
    // A remote vault's page: the server's number for the version shown, which comes from the
    // server's list instead of the versions kept here.
    std::optional<std::uint64_t> server_version;
    CompareMode mode = CompareMode::AgainstBefore;
    std::set<std::uint64_t> marks;  // the view's opened places
    std::optional<CompareDiffKey> diff_key;
    std::vector<DiffLine> diff;
    // Worked out with the diff, for the same key.
    std::string version_text;  // the shown version whole
    bool differs = false;      // its body differs from the note now
    QuietChange quiet = QuietChange::BlankLines;  // why its own change has no line, when it has none
};

}  // namespace tavrik
