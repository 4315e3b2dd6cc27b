#include "app/vaults/opening/damaged_state.h"

#include "app/process/record/app.h"
#include "app/process/vault/vault_notice.h"
#include "core/vault/hidden_paths.h"
#include "core/vault/manual_order.h"
#include "fs/disk_fs.h"
#include "fs/state_db.h"
#include "shared/utf8.h"
#include "ui/pages/settings/config_file.h"
#include "ui/pages/settings/workspace_file.h"

namespace tavrik {
namespace {

enum class StateFormat { Text, StateDb, Order };

struct StateFile {
    std::string_view path;
    std::string_view what;
    StateFormat format;
};

constexpr StateFile kStateFiles[] = {
    {kHiddenFilePath, "hidden list", StateFormat::Text},
    {kOrderFilePath, "order", StateFormat::Order},
    {kStateDbPath, "favourites", StateFormat::StateDb},
    {kWorkspacePath, "tabs", StateFormat::Text},
};

bool reads_whole(std::string_view bytes, StateFormat format) {
    bool whole = false;
    switch (format) {
    case StateFormat::Text: return is_utf8(bytes);
    case StateFormat::StateDb: (void)decode_state_db(bytes, &whole); return whole;
    case StateFormat::Order: (void)parse_order_file(bytes, &whole); return whole;
    }
    return true;
}

}  // namespace

std::vector<std::string> keep_damaged_state_folder_aside(Fs& fs, std::chrono::system_clock::time_point now) {
    FsResult<FsMeta> meta = fs.metadata(kStateFolder);
    if (!meta || meta->is_dir) return {};
    std::optional<std::string> aside = move_damaged_aside(fs, kStateFolder, "state folder", now);
    return aside ? std::vector<std::string>{*aside} : std::vector<std::string>{};
}

std::vector<std::string> keep_damaged_state_files_aside(Fs& fs, std::chrono::system_clock::time_point now) {
    std::vector<std::string> copies;
    for (const StateFile& file : kStateFiles) {
        FsResult<std::string> bytes = fs.read(file.path);
        if (!bytes && bytes.kind() == FsErrorKind::not_found) continue;
        // A folder, a pipe or a device in its place is as damaged as bytes that don't read.
        if (bytes && (bytes->empty() || reads_whole(*bytes, file.format))) continue;
        if (!bytes && !fs.exists(file.path)) continue;
        if (std::optional<std::string> aside = move_damaged_aside(fs, file.path, file.what, now))
            copies.push_back(std::move(*aside));
    }
    return copies;
}

void post_damaged_state_notice(App& app, const std::vector<std::string>& copies, double now) {
    if (copies.empty()) return;
    std::string names;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        if (i > 0) names += i + 1 == copies.size() ? " and " : ", ";
        names += copies[i];
    }
    post_warning(app, "Some of this vault's own files were damaged",
                 "tavrik kept what it could read and started them afresh. The old " +
                     std::string(copies.size() == 1 ? "file is" : "files are") + " kept as " + names + ".",
                 now);
}

}  // namespace tavrik
