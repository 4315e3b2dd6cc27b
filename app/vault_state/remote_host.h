#pragma once
// The seam to remote vaults: reading a marker file and opening the vault it names over its
// local mirror. This build has no remote vaults; its host answers every call with
// kRemoteNotInBuild.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "fs/fs.h"
#include "shared/result.h"

namespace tavrik {

inline constexpr std::string_view kRemoteNotInBuild = "remote vaults aren't in this build";

struct RemoteDescriptor {
    std::string server;
    std::string vault_id;
};

class RemoteHost {
public:
    virtual ~RemoteHost() = default;
    virtual Result<RemoteDescriptor> read_descriptor(const std::filesystem::path& marker) = 0;
    // The remote vault's file system; an error text when it can't be opened.
    virtual Result<std::shared_ptr<Fs>> open(const std::filesystem::path& marker, const RemoteDescriptor& vault) = 0;
};

std::shared_ptr<RemoteHost> remote_host_not_in_build();

}  // namespace tavrik
