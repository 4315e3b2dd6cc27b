#pragma once
// Running a program found on PATH with an argument list (never a shell) and reading what it
// writes.

#include <optional>
#include <string>
#include <vector>

namespace tavrik {

struct ProgramOutput {
    std::string out;  // its standard output
    int status = -1;  // its exit status; -1 when it did not exit normally
};

// None when the program could not be started.
std::optional<ProgramOutput> program_output(const std::vector<std::string>& args);

}  // namespace tavrik
