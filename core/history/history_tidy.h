#pragma once
// Tidying the history store: objects that no list line reaches, directly or as the base of a
// reachable patch, are removed once they have stayed unreachable for 30 days. Each device
// keeps the first-unreachable times in its own record, "unused.<device>".

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "core/history/history_store.h"

namespace tavrik {

inline constexpr std::uint64_t kTidyInterval = 86'400;
inline constexpr std::uint64_t kUnusedGrace = 2'592'000;

std::filesystem::path tidy_record_path(const HistoryStore& store);

// Id to first-unreachable time; lines that do not read are skipped, a repeated id takes its
// last time. The "tidied" line reads as the id "tidied".
std::map<std::string, std::uint64_t, std::less<>> parse_tidy_record(std::string_view text);

// Tidies unless this device tidied less than a day ago; the number of objects removed.
Result<std::uint64_t> maybe_tidy(const HistoryStore& store, std::uint64_t now);
Result<std::uint64_t> tidy_history(const HistoryStore& store, std::uint64_t now);

}  // namespace tavrik
