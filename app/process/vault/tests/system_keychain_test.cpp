// The keychain without a secret service: nothing is kept on this computer, and the user is told.
// (A real secret service is checked by keychain_roundtrip.py.)
#include "app/process/vault/system_keychain.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace tavrik {
namespace {

TEST(SystemKeychain, WithoutASecretServiceSecretsStayInMemoryAndTheUserIsTold) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/tavrik-no-bus", 1);
    ::unsetenv("DISPLAY");
    KeychainBackend backend = system_keychain();
    ASSERT_TRUE(backend.message);
    EXPECT_NE(backend.message->find("can't be reached"), std::string::npos);
    ASSERT_TRUE(backend.store);
    ASSERT_TRUE(backend.store->write("vault/0123", "secret"));
    Result<std::optional<std::string>> read = backend.store->read("vault/0123");
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, std::optional<std::string>("secret"));
}

}  // namespace
}  // namespace tavrik
