#pragma once
// The encrypted vault seen as a file system: operations act on its in-memory tree, every
// successful change marks it dirty, and flush seals it into its file.

#include "fs/sealed_vault.h"

namespace tavrik {

class SealedFs final : public Fs {
public:
    explicit SealedFs(std::shared_ptr<SealedVault> vault) : vault_(std::move(vault)) {}

    const std::filesystem::path& root() const override { return vault_->path(); }
    bool is_on_disk() const override { return false; }
    std::optional<WatchSpec> watch_spec() const override;
    FsResult<std::unique_ptr<std::istream>> open_read(std::string_view path) override;
    FsResult<std::string> read(std::string_view path) override;
    FsResult<void> write(std::string_view path, std::string_view bytes) override;
    FsResult<void> create_new(std::string_view path, std::string_view bytes) override;
    FsResult<void> append(std::string_view path, std::string_view bytes) override;
    FsResult<std::vector<ListEntry>> list(std::optional<std::string_view> folder) override;
    FsResult<FsMeta> metadata(std::string_view path) override;
    bool exists(std::string_view path) override;
    FsResult<void> create_dir(std::string_view path) override;
    FsResult<void> create_dir_all(std::string_view path) override;
    FsResult<void> rename(std::string_view from, std::string_view to) override;
    FsResult<void> rename_new(std::string_view from, std::string_view to) override;
    FsResult<void> remove(std::string_view path) override;
    std::optional<std::filesystem::path> disk_path(std::string_view) override { return std::nullopt; }
    std::shared_ptr<SealedVault> as_sealed() override { return vault_; }
    FsResult<void> flush() override;
    RemoteVaultOps* as_remote() override { return nullptr; }

private:
    FsResult<void> changed(FsResult<void> result);

    std::shared_ptr<SealedVault> vault_;
};

}  // namespace tavrik
