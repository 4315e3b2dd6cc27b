#pragma once
// The seam to remote vaults: reading a marker file, opening the vault it names over its local
// mirror, and the server's versions of a page. This build has no remote vaults; its host
// answers every call with kRemoteNotInBuild.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/history/history_store.h"
#include "fs/fs.h"
#include "shared/result.h"

namespace tavrik {

inline constexpr std::string_view kRemoteNotInBuild = "remote vaults aren't in this build";

struct RemoteDescriptor {
    std::string server;
    std::string vault_id;
};

// One version of a page as the server keeps it.
struct RemoteVersion {
    std::uint64_t time = 0;  // Unix seconds
    std::optional<std::string> author;
    std::uint64_t n = 0;  // the server's number for it
    friend bool operator==(const RemoteVersion&, const RemoteVersion&) = default;
};

// The server's versions listed like locally kept ones, in the order given: the digest is
// "server-" and the version's number (no object of the history store has it: the text comes
// from the server by that number), the object id is empty, the author's name stands where a
// kept version names its device, and the time is the version's.
std::vector<VersionEntry> server_version_entries(const std::vector<RemoteVersion>& versions);

class RemoteHost {
public:
    virtual ~RemoteHost() = default;
    virtual Result<RemoteDescriptor> read_descriptor(const std::filesystem::path& marker) = 0;
    // The remote vault's file system; an error text when it can't be opened.
    virtual Result<std::shared_ptr<Fs>> open(const std::filesystem::path& marker, const RemoteDescriptor& vault) = 0;
    // The server's versions of the page at the vault path, oldest first.
    virtual Result<std::vector<RemoteVersion>> page_versions(std::string_view vault_path) = 0;
    // The text of the server's version n of that page; none while it is being fetched.
    virtual Result<std::optional<std::string>> page_version_text(std::string_view vault_path, std::uint64_t n) = 0;
};

std::shared_ptr<RemoteHost> remote_host_not_in_build();

}  // namespace tavrik
