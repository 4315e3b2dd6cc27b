#pragma once
// The Connect dialog's form: which step it shows, what was typed, and what the server said.
// The remote-vault layer fills the server's details; the dialog answers read and change the rest.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "remote/server_records.h"

namespace tavrik {

// A vault a server offers.
struct RemoteVaultInfo {
    std::string id;
    std::string name;
    std::string role;
    std::uint64_t pages = 0;
    std::string about;
    friend bool operator==(const RemoteVaultInfo&, const RemoteVaultInfo&) = default;
};

// What the server tells about itself: its name, the sign-in kinds it offers and how its sign-in
// form's entries are described and checked.
struct ServerInfo {
    std::string name;
    std::string version;
    std::vector<remote::SignInKind> kinds;
    remote::Fields fields;
};

enum class ConnectStep : std::uint8_t { Where = 0, Who = 1, Vaults = 2 };
enum class SignInMode : std::uint8_t { Password = 0, Token = 1, Setup = 2 };

struct ConnectForm {
    std::string server;  // the address as the first step resolved it
    std::optional<ServerInfo> info;
    std::vector<RemoteVaultInfo> vaults;
    std::size_t selected = 0;
    std::optional<std::string> invite;
    std::optional<std::string> error;
    ConnectStep step = ConnectStep::Where;
    bool busy = false;
    SignInMode mode = SignInMode::Password;
    std::string address;  // or an invite link
    std::string name;
    std::string password;  // wiped when the form goes
    std::string code;      // the setup code or the token

    ConnectForm() = default;
    ConnectForm(const ConnectForm&) = delete;
    ConnectForm& operator=(const ConnectForm&) = delete;
    ~ConnectForm();
    // Overwrites the password and code bytes.
    void wipe_secrets();
};

}  // namespace tavrik
