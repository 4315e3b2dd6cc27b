#pragma once
// Lists of the vault's notes that whole-vault operations start from: the notes that may hold a
// text, with their texts (unsaved edits of open tabs included), and the notes under a folder as
// a plugin script sees their paths.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.h"

namespace tavrik {

struct App;

// The path relative to the vault's folder with "/" between components when it lies inside it,
// else the path unchanged, as text (invalid UTF-8 replaced by U+FFFD).
std::string vault_relative_or_whole(const std::filesystem::path& path, const std::filesystem::path& vault);

// Of `notes` (disk paths in tree order), those under the folder text (the whole vault for an
// empty one; a sibling whose name merely begins with the folder's is not under it), each as
// vault_relative_or_whole. A folder text that is not a vault path ("..", an empty component) is
// the error "“{folder}” isn't a folder in the vault"; one that names no folder gives nothing.
Result<std::vector<std::string>> notes_under_folder(const std::filesystem::path& vault,
                                                    const std::vector<std::filesystem::path>& notes,
                                                    std::string_view folder);
// The open vault's notes; without a vault the error "No vault is open".
Result<std::vector<std::string>> notes_under_folder(const App& app, std::string_view folder);


}  // namespace tavrik
