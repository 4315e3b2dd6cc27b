#include "app/vaults/remote/remote_servers.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(RemoteDescriptorPath, HostFolderVaultIdAndTheCleanedTrimmedName) {
    struct Case {
        const char* name;
        const char* file;
    };
    for (const Case& c : {Case{"  Équipe 東京 (2024) & co.  ", "Équipe 東京 (2024) & co..tremote"},
                          Case{"a:b/c", "a_b_c.tremote"}, Case{"   ", "Vault.tremote"}, Case{"", "Vault.tremote"}}) {
        RemoteVaultInfo vault;
        vault.id = "v1";
        vault.name = c.name;
        EXPECT_EQ(remote_descriptor_path("/home", "https://vaults.example.org:8443/x?y", vault),
                  std::filesystem::path("/home/remote/vaults.example.org_8443/v1") / c.file)
            << c.name;
    }
}

}  // namespace
}  // namespace tavrik
