#pragma once
// Where a note's hover preview starts: its body's lines from the first one that is neither
// empty nor a heading.

#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// The body split at "\n" (a "\r" before it dropped), each line trimmed; lines before the first
// one that is not empty and does not start with "#" are left out, every line after it kept.
std::vector<std::string> preview_lines(std::string_view body);

}  // namespace tavrik
