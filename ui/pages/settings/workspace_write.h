#pragma once
// The job behind a workspace save: writes the workspace file only when its text changed, and
// the ignore file beside it when that is missing. A failure is logged as a warning with the
// path and the error, once per distinct error; the next save tries again.

#include <memory>
#include <string>

#include "fs/fs.h"

namespace tavrik {

struct WorkspaceWriteJob {
    std::string workspace_path;  // ".tavrik/workspace"
    std::string text;
    std::string ignore_path;     // ".tavrik/.gitignore"
    std::shared_ptr<Fs> fs;
};

void workspace_write_job(WorkspaceWriteJob job);

}  // namespace tavrik
