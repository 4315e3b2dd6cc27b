#include "app/process/vault_state/remote_host.h"

#include <string>

#include "app/process/logging/not_in_build.h"

namespace tavrik {
namespace {

class NoRemoteHost final : public RemoteHost {
public:
    Result<RemoteDescriptor> read_descriptor(const std::filesystem::path&) override {
        note_not_in_build("remote vaults");
        return make_error(std::string(kRemoteNotInBuild));
    }
    Result<std::shared_ptr<Fs>> open(const std::filesystem::path&, const RemoteDescriptor&) override {
        note_not_in_build("remote vaults");
        return make_error(std::string(kRemoteNotInBuild));
    }
    Result<std::vector<RemoteVersion>> page_versions(std::string_view) override {
        note_not_in_build("remote vaults");
        return make_error(std::string(kRemoteNotInBuild));
    }
    Result<std::optional<std::string>> page_version_text(std::string_view, std::uint64_t) override {
        note_not_in_build("remote vaults");
        return make_error(std::string(kRemoteNotInBuild));
    }
};

}  // namespace

std::vector<VersionEntry> server_version_entries(const std::vector<RemoteVersion>& versions) {
    std::vector<VersionEntry> entries;
    entries.reserve(versions.size());
    for (const RemoteVersion& v : versions) {
        VersionEntry entry;
        entry.time = v.time;
        entry.digest = "server-" + std::to_string(v.n);
        entry.device = v.author.value_or("");
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::shared_ptr<RemoteHost> remote_host_not_in_build() {
    static const std::shared_ptr<RemoteHost> host = std::make_shared<NoRemoteHost>();
    return host;
}

}  // namespace tavrik
