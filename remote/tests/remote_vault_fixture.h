#pragma once
// The remote vault tests' fixture: a private home for the descriptor and the mirror, a kept
// sign-in against the loopback server, and a waiter the vault's signals wake.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "remote/remote_vault.h"
#include "remote/tests/test_clock.h"
#include "remote/tests/vault_server.h"
#include "shared/private_temp_dir.h"

namespace tavrik::remote::testing {

class RemoteVault : public ::testing::Test {
protected:
    std::shared_ptr<MemorySecretStore> keychain = std::make_shared<MemorySecretStore>();
    std::filesystem::path home = private_temp_dir("tavrik-remote-vault").value();
    // The vault's detached threads may still be finishing a write as the folder goes: a file
    // gone mid-walk is tried again rather than thrown.
    ~RemoteVault() override {
        std::error_code ec;
        waiter->until([&] {
            std::filesystem::remove_all(home, ec);
            return !ec;
        }, std::chrono::milliseconds(1000));
    }

    std::filesystem::path descriptor(const VaultServer& server) {
        const auto path = home / "v1" / "Team.tremote";
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << write_remote_json({server.address(), "v1", "Team", ""});
        return path;
    }
    // Ann's sign-in to the server's team, kept in the keychain under `key`.
    std::shared_ptr<Client> signed_in(VaultServer& server, const std::string& key = "k",
                                      std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        server.add_team();
        const ClientConfig config{.timeout = timeout, .long_poll_extra = std::chrono::milliseconds(1000)};
        auto c = std::make_shared<Client>(server.address(), KeptEntry(keychain, key), config);
        EXPECT_TRUE(c->sign_in("ann@example.org", "pw", {"d", "desk"}).ok());
        return c;
    }
    static std::optional<std::string> read(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
    bool wait_until(const std::function<bool()>& ok) { return waiter->until(ok); }
};

}  // namespace tavrik::remote::testing
