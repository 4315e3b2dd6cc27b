#pragma once
// Named timings a plugin script reports; the caller holds the script's statistics lock.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

struct ScriptTiming {
    std::string name;
    std::uint64_t count = 0;
    double total_ms = 0.0;
    double longest_ms = 0.0;
};

inline constexpr std::size_t kScriptTimingNames = 64;

// Adds one measurement; names beyond the 64th are dropped.
void record_script_timing(std::vector<ScriptTiming>& timings, std::string_view name, double ms);

}  // namespace tavrik
