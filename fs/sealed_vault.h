#pragma once
// An open encrypted vault: the whole vault as an in-memory tree, its data key and the head
// fields of its file. Sealing writes the tree back into the file; when another writer has
// replaced the file meanwhile, this computer's content goes beside it as a conflict copy, and
// later seals keep that copy current. A seal that wrote the copy succeeded: the edits are on
// disk, and sealing_into_copy names where.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "fs/mem_fs.h"
#include "fs/vault_file.h"

namespace tavrik {

class SealedVault {
public:
    SealedVault(std::filesystem::path path, std::unique_ptr<MemFs> tree, const VaultKey& data_key,
                const VaultHead& head);
    ~SealedVault();
    SealedVault(const SealedVault&) = delete;
    SealedVault& operator=(const SealedVault&) = delete;

    const std::filesystem::path& path() const { return path_; }
    MemFs& tree() { return *tree_; }
    void mark_dirty() { dirty_.store(true, std::memory_order_seq_cst); }
    // Changes wait for the next seal.
    bool dirty() const { return dirty_.load(std::memory_order_acquire); }

private:
    friend struct SealedVaultTestAccess;
    friend Result<void> seal_vault(SealedVault& vault);
    friend bool has_kept_key(SealedVault& vault);
    friend Result<VaultKey> keep_key_here(SealedVault& vault);
    friend Result<void> forget_kept_key(SealedVault& vault);
    friend Result<void> change_vault_passphrase(SealedVault& vault, std::string_view passphrase);
    friend bool plugins_may_have_vault(SealedVault& vault);
    friend Result<void> set_plugins_may_have_vault(SealedVault& vault, bool allowed);
    friend Result<void> set_writer_id(SealedVault& vault, const std::array<std::uint8_t, 16>& id);
    friend std::uint64_t seal_counter(SealedVault& vault);
    friend VaultId sealed_vault_id(SealedVault& vault);
    friend std::optional<std::filesystem::path> sealing_into_copy(SealedVault& vault);
    friend Result<std::shared_ptr<SealedVault>> unseal_vault(std::filesystem::path path, std::string_view file,
                                                             const VaultHead& head, VaultKey& data_key);

    // Runs fn with the head under the vault's lock; a fault out of it wedges the vault for
    // good and gives when_wedged, as every later call does.
    template <typename R, typename Fn>
    R with_head(Fn&& fn, R when_wedged);

    std::filesystem::path path_;
    std::unique_ptr<MemFs> tree_;
    VaultKey data_key_;
    std::mutex lock_;  // guards head_, wedged_, conflict_copy_ and into_copy_
    bool wedged_ = false;
    VaultHead head_;
    // The body nonce of the head last read from or written to the file: another device's
    // file with the same seal counter still differs here.
    BodyNonce file_nonce_{};
    std::optional<std::filesystem::path> conflict_copy_;
    bool into_copy_ = false;  // the last seal that wrote anything wrote conflict_copy_
    // The entries whose names were not vault paths when the vault was opened, with the names
    // they are kept under (in "recovered/", where the file tree shows them).
    std::vector<RecoveredName> recovered_;
    // Seals run one at a time, so a flush that arrives while a seal runs gets a real result.
    std::mutex seal_lock_;
    std::atomic<bool> dirty_{false};
    std::atomic<bool> conflict_copy_made_{false};
};

// Opens the vault file's bytes with the data key; the caller's key is zeroed either way.
Result<std::shared_ptr<SealedVault>> unseal_vault(std::filesystem::path path, std::string_view file,
                                                  const VaultHead& head, VaultKey& data_key);

// Makes a new empty vault at path (nothing may be there yet) and seals it.
Result<std::shared_ptr<SealedVault>> create_vault_file(std::filesystem::path path, std::string_view passphrase,
                                                       const KdfParams& params);

Result<void> seal_vault(SealedVault& vault);
bool has_kept_key(SealedVault& vault);
Result<VaultKey> keep_key_here(SealedVault& vault);
Result<void> forget_kept_key(SealedVault& vault);
Result<void> change_vault_passphrase(SealedVault& vault, std::string_view passphrase);
bool plugins_may_have_vault(SealedVault& vault);
Result<void> set_plugins_may_have_vault(SealedVault& vault, bool allowed);
Result<void> set_writer_id(SealedVault& vault, const std::array<std::uint8_t, 16>& id);
std::uint64_t seal_counter(SealedVault& vault);
VaultId sealed_vault_id(SealedVault& vault);
// This computer's copy beside the vault file while seals go there (another writer replaced
// the file); none while they go to the vault file itself.
std::optional<std::filesystem::path> sealing_into_copy(SealedVault& vault);

// The free name beside the vault file for this computer's copy after a conflict.
std::filesystem::path conflict_copy_path(const std::filesystem::path& vault_file);

}  // namespace tavrik
