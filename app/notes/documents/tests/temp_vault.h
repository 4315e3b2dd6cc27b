#pragma once
// A vault of real files in a fresh temporary folder, open in an application record, for the
// editor area's tests. The folder goes when the value does.

#include <filesystem>
#include <memory>
#include <string>

#include "app/process/record/app.h"
#include "app/tests/app_test_util.h"
#include "fs/disk_fs.h"

namespace tavrik::testing_app {

struct TempVault {
    std::filesystem::path root;
    App app;

    explicit TempVault(const std::string& prefix) : root(make_temp_dir(prefix)) {
        app.vault_path = root;
        app.fs = std::make_shared<DiskFs>(root);
        app.device_id = "0123456789abcdef";
        app.persists = false;
    }
    ~TempVault() {
        // State files still being written would land in the folder as it is removed.
        wait_for_state_writes();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    TempVault(const TempVault&) = delete;
    TempVault& operator=(const TempVault&) = delete;

    std::filesystem::path note(const std::string& name, const std::string& text) {
        write_file(root / name, text);
        return root / name;
    }
};

}  // namespace tavrik::testing_app
