#pragma once
// Opens a vault into the application record and waits for the scan that a vault with no index
// yet gets on a worker to be taken in, so that the index holds every note.

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/process/record/app.h"
#include "app/process/vault/switch_vault.h"
#include "app/vaults/opening/vault_target.h"

namespace tavrik {

inline void open_vault_and_scan(App& app, const std::filesystem::path& folder) {
    open_vault_target(app, folder, 0);
    while (app.scan_rx) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        take_scan_result(app, 0);
    }
}

}  // namespace tavrik
