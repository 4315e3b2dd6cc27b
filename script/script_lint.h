#pragma once
// The script lint: a plain scan of a plugin's script files (no parse) for one construct the
// engine gets wrong, a match arm on text, a number or a boolean whose block ends in a variable
// the block declares, which gives no value at all. Findings join the compiler's warnings; the
// lint never stops a script and has no errors of its own.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::script {

// What the script lint found. A lint that didn't run says so; it never passes for a clean one.
struct LintReport {
    bool ran = false;
    std::vector<std::string> findings;
    std::string note;  // why it didn't run
};

inline constexpr std::size_t MAX_LINT_FILES = 200;
// The plugin folder is level 0; folders down to this level below it are read.
inline constexpr int MAX_LINT_FOLDER_DEPTH = 4;

struct ScriptFile {
    std::string path;  // relative to the plugin folder, "/" between parts
    std::string text;
};

// The text with the inside of every string, template string, character literal and comment
// turned into spaces (one a byte, line breaks kept): offsets and lines stay where they were.
std::string blank_script_text(std::string_view text);

// The findings of one file, in the order of their arms.
std::vector<std::string> lint_script(std::string_view path, std::string_view text);

// Adds the ".rn" files of `folder` (at `level` below the plugin folder) and of its folders to
// `files`: never through a link, never into a folder whose name begins with ".", never more
// than MAX_LINT_FILES; files that can't be read or aren't UTF-8 are left out.
void collect_script_files(const std::filesystem::path& plugin_folder, const std::filesystem::path& folder,
                          std::vector<ScriptFile>& files, int level);

// The lint of a plugin's folder: its script files in byte order of their paths.
LintReport lint_plugin_scripts(const std::filesystem::path& plugin_folder);

}  // namespace tavrik::script
