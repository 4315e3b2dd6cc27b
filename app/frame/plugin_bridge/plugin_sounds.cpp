#include "app/frame/plugin_bridge/plugin_sounds.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "app/area/editors/media_actions.h"
#include "app/plugins/plugin_table.h"
#include "app/plugins/plugin_ui.h"
#include "app/process/record/app.h"
#include "app/process/sound/sound_request.h"
#include "fs/disk_file.h"

namespace tavrik {

namespace {

constexpr std::uintmax_t kMaxSoundFileBytes = 16u << 20;

// The bytes of a sound the manifest names, read from inside the plugin's folder.
Result<std::string> named_sound_bytes(App& app, std::string_view plugin, const std::string& name) {
    PluginTable& table = plugin_table(app);
    const InstalledPlugin* installed = find_installed_plugin(table, plugin);
    if (!installed) return make_error(std::string("it isn't installed"));
    const PluginManifest& manifest = std::get<PluginManifest>(installed->loaded);
    const SoundSpec* spec = nullptr;
    for (const SoundSpec& s : manifest.sounds)
        if (s.name == name && !spec) spec = &s;
    if (!spec) return make_error("there's no sound called “" + name + "”");
    std::error_code error;
    const std::filesystem::path folder = std::filesystem::canonical(installed->path, error);
    if (error) return make_error(error.message());
    const std::filesystem::path file = std::filesystem::canonical(folder / spec->file, error);
    if (error) return make_error("there's no " + spec->file);
    const auto [end, rest] = std::mismatch(folder.begin(), folder.end(), file.begin(), file.end());
    if (end != folder.end() || rest == file.end()) return make_error(spec->file + " isn't in its folder");
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return make_error(error.message());
    if (size > kMaxSoundFileBytes) return make_error(spec->file + " is over 16 MB");
    FsResult<std::string> bytes = read_disk_file(file, kMaxSoundFileBytes);
    if (!bytes) return make_error(bytes.error());
    return std::move(*bytes);
}

}  // namespace

void handle_plugin_sound(App& app, std::string_view plugin, const script::req::Sound& request) {
    if (!plugin_has_permission(app, plugin, Permission::Sound)) return;
    Result<SoundRequest> decoded =
        decode_sound_request(request.command, request.sound, request.volume, request.loop, request.details);
    if (!decoded) {
        plugin_log(app, plugin, 1, "Couldn't play it: " + decoded.error());
        return;
    }
    const std::string id(plugin);
    if (auto* stop = std::get_if<sound_request::Stop>(&*decoded)) {
        if (app.sound) stop_sound(*app.sound, id, stop->sound);
        return;
    }
    if (std::holds_alternative<sound_request::StopAll>(*decoded)) {
        if (app.sound) stop_plugin_sounds(*app.sound, id);
        return;
    }
    if (auto* push = std::get_if<sound_request::Push>(&*decoded)) {
        Result<void> fed = app.sound ? push_samples(*app.sound, id, push->sound, push->samples)
                                     : make_error("sound " + std::to_string(push->sound) + " isn't a stream that's playing");
        if (!fed) plugin_log(app, plugin, 1, "Couldn't feed it: " + fed.error());
        return;
    }
    auto& play = std::get<sound_request::Play>(*decoded);
    const std::string description = describe_sound(play.kind);
    if (!app.settings.play_sounds) {
        plugin_log(app, plugin, 2, "Didn't play " + description + ": sounds from plugins are off in Settings");
        return;
    }
    if (const auto* named = std::get_if<Named>(&play.kind)) {
        Result<std::string> bytes = named_sound_bytes(app, plugin, named->name);
        if (!bytes) {
            plugin_log(app, plugin, 1, "Couldn't play " + description + ": " + bytes.error());
            return;
        }
        play.kind = FileBytes{std::move(*bytes)};
    }
    Result<void> played = play_sound(sound_of(app), id, play.sound, std::move(play.kind), play.looped, play.volume);
    if (played)
        plugin_log(app, plugin, 2, "Played " + description);
    else
        plugin_log(app, plugin, 1, "Couldn't play " + description + ": " + played.error());
}

}  // namespace tavrik
