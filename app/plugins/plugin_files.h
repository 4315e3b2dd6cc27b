#pragma once
// How a file that a plugin keeps is named on screen: the plugin's name and the file's place
// inside that plugin's files folder ("plugin-data/<id>/files" in the configuration home).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>



namespace tavrik {

struct App;

// Where plugins keep their data ("plugin-data/<id>/..."): a preview's own folder in a preview,
// else the configuration home; none without either.
std::optional<std::filesystem::path> plugin_data_home(const App& app);

// (The loaded plugin's name, else the id; the file's path inside the plugin's files folder
// with "/" between its parts.) When the id is not a valid plugin id, no files folder is known
// (a preview, no configuration home) or the path does not lie inside the folder, the second
// text is the file's name alone (empty when the path has none).
std::pair<std::string, std::string> plugin_files_dir(const App& app, std::string_view plugin_id,
                                                     const std::filesystem::path& file);

// The path below folder, both taken lexically whole; none when it is not strictly inside.
std::optional<std::filesystem::path> inside_folder(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace tavrik
