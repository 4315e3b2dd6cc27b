#pragma once
// What the command-line commands write to the terminal.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

inline constexpr std::string_view kNoConfigHome = "there's no config folder to use (HOME isn't set)";

// The text at once, unbuffered, so it interleaves with the other stream in order.
inline void print(std::FILE* to, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), to);
    std::fflush(to);
}

// Each problem on a line of its own after "  - ".
inline std::string problem_lines(const std::vector<std::string>& problems) {
    std::string out;
    for (const std::string& p : problems) out += "\n  - " + p;
    return out;
}

}  // namespace tavrik
