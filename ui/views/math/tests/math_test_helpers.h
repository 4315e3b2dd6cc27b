#pragma once
// What the math tests share: the ink colour of their formulas, and the output of the outside
// programs the oracles ask.

#include <cstdio>
#include <memory>
#include <string>

#include "ui/views/math/math_svg.h"

namespace tavrik::math {

inline constexpr FormulaColor kBlack{0, 0, 0, 1};

// What the shell command writes to its standard output; empty when it cannot be started.
inline std::string command_output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get())) out.append(buffer, n);
    return out;
}

}  // namespace tavrik::math
