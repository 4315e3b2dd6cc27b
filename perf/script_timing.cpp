#include "perf/script_timing.h"

#include <algorithm>
#include <cmath>

namespace tavrik {

void record_script_timing(std::vector<ScriptTiming>& timings, std::string_view name, double ms) {
    auto found = std::find_if(timings.begin(), timings.end(), [&](const ScriptTiming& t) { return t.name == name; });
    if (found != timings.end()) {
        found->count += 1;
        found->total_ms += ms;
        found->longest_ms = std::fmax(found->longest_ms, ms);  // a NaN side yields the other
        return;
    }
    if (timings.size() < kScriptTimingNames) timings.push_back({std::string(name), 1, ms, ms});
}

}  // namespace tavrik
