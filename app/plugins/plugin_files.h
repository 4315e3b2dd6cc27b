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

// (The installed plugin's manifest name, else the text itself; the shown path.) The shown path
// is the rest of the file's path inside the plugin's files folder, with every "\" as "/",
// when the text is a valid plugin id, a plugin data home is known and the file lies inside
// that folder; otherwise the file's last component when it is a plain name, else empty.
std::pair<std::string, std::string> own_file_label(const App& app, std::string_view plugin_id,
                                                   const std::filesystem::path& file);

// The path below folder, both taken lexically whole; none when it is not strictly inside.
std::optional<std::filesystem::path> inside_folder(const std::filesystem::path& folder, const std::filesystem::path& path);

}  // namespace tavrik
