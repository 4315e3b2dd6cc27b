#include "app/vaults/remote/remote_vaults.h"

#include "app/process/logging/not_in_build.h"
#include "fs/disk_fs.h"
#include "remote/state_records.h"

namespace tavrik {
namespace {

constexpr std::string_view kSyncNotInBuild = "keeping a remote vault in step with its server isn't in this build";

class RemoteVaults final : public RemoteHost {
public:
    Result<RemoteDescriptor> read_descriptor(const std::filesystem::path& marker) override {
        FsResult<std::string> text = read_disk_file(marker);
        if (!text) return make_error(text.error());
        Result<remote::Remote> remote = remote::read_remote_json(*text);
        if (!remote) return make_error("invalid data: " + remote.error());
        if (!remote::is_usable_vault_id(remote->vault)) return make_error("that remote vault's id can't be right");
        return RemoteDescriptor{remote->server, remote->vault};
    }
    Result<std::shared_ptr<Fs>> open(const std::filesystem::path&, const RemoteDescriptor&) override {
        note_not_in_build("remote vault sync");
        return make_error(std::string(kSyncNotInBuild));
    }
    Result<std::vector<RemoteVersion>> page_versions(std::string_view) override {
        note_not_in_build("remote vault sync");
        return make_error(std::string(kSyncNotInBuild));
    }
};

}  // namespace

std::shared_ptr<RemoteHost> remote_vaults() { return std::make_shared<RemoteVaults>(); }

}  // namespace tavrik
