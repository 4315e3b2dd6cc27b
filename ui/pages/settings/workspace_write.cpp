#include "ui/pages/settings/workspace_write.h"

#include <mutex>
#include <set>
#include <string_view>

#include <spdlog/spdlog.h>

#include "core/vault/text_file.h"
#include "shared/utf8.h"
#include "ui/pages/settings/workspace_file.h"

namespace tavrik {

namespace {

// Saves come every few seconds; a lasting failure is told once, not on every save.
void warn_once(const Fs& fs, std::string_view what, std::string_view path, std::string_view error) {
    // Never destroyed: the state-file writer may still run a job while the process's statics go.
    static std::mutex* mutex = new std::mutex;
    static std::set<std::string>* told = new std::set<std::string>;
    std::string shown = (fs.root() / std::string(path)).string();
    {
        std::lock_guard lock(*mutex);
        if (!told->insert(std::string(what) + '\n' + shown + '\n' + std::string(error)).second) return;
    }
    spdlog::warn("Could not {} the workspace file {}: {}", what, shown, error);
}

}  // namespace

void workspace_write_job(WorkspaceWriteJob job) {
    if (!job.fs) return;
    Fs& fs = *job.fs;
    FsResult<std::string> old = fs.read(job.workspace_path);
    if (old.ok()) {
        if (is_utf8(*old) && *old == job.text) return;
    } else if (old.kind() != FsErrorKind::not_found) {
        warn_once(fs, "read", job.workspace_path, old.error());
    }
    FsResult<void> wrote = write_vault_file(fs, job.workspace_path, job.text);
    if (!wrote.ok()) warn_once(fs, "write", job.workspace_path, wrote.error());
    if (!fs.exists(job.ignore_path)) {
        FsResult<void> ignore = write_vault_file(fs, job.ignore_path, kWorkspaceIgnoreText);
        if (!ignore.ok()) warn_once(fs, "write", job.ignore_path, ignore.error());
    }
}

}  // namespace tavrik
