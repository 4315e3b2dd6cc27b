#include "fs/sealed_vault.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "fs/atomic_write.h"

namespace tavrik {
namespace {

constexpr const char* kWedged = "the vault is wedged";

bool something_at(const std::filesystem::path& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// An advisory lock on the vault file's folder, held while a seal checks the file and writes
// it. The folder, not the file: the write renames a new file over it.
class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path& vault_file) {
        auto folder = vault_file.has_parent_path() ? vault_file.parent_path() : std::filesystem::path(".");
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;  // the write reports what is wrong with the folder
        while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

bool all_zero(const KeySlot& slot) {
    return std::all_of(slot.begin(), slot.end(), [](std::uint8_t b) { return b == 0; });
}

}  // namespace

template <typename R, typename Fn>
R SealedVault::with_head(Fn&& fn, R when_wedged) {
    std::lock_guard guard(lock_);
    if (wedged_) return when_wedged;
    try {
        return fn();
    } catch (...) {
        // The head may be half changed: nothing is written from it again.
        wedged_ = true;
        return when_wedged;
    }
}

SealedVault::SealedVault(std::filesystem::path path, std::unique_ptr<MemFs> tree, const VaultKey& data_key,
                         const VaultHead& head)
    : path_(std::move(path)), tree_(std::move(tree)), data_key_(data_key), head_(head),
      file_nonce_(head.body_nonce) {}

SealedVault::~SealedVault() { wipe(data_key_); }

std::filesystem::path conflict_copy_path(const std::filesystem::path& vault_file) {
    std::string name = vault_file.has_filename() ? vault_file.filename().string() : std::string();
    std::string stem = "vault", ext = "tvault";
    if (!name.empty()) {
        std::size_t dot = name.rfind('.');
        if (dot == std::string::npos || dot == 0) {
            stem = name;
        } else {
            stem = name.substr(0, dot);
            if (dot + 1 < name.size()) ext = name.substr(dot + 1);
        }
    }
    std::filesystem::path folder = vault_file.parent_path();
    for (int n = 1; n <= 999; ++n) {
        std::string number = n == 1 ? std::string() : " " + std::to_string(n);
        auto candidate = folder / (stem + " (this computer's copy" + number + ")." + ext);
        if (!something_at(candidate)) return candidate;
    }
    return folder / (stem + " (this computer's copy, " + std::to_string(::getpid()) + ")." + ext);
}

Result<std::shared_ptr<SealedVault>> unseal_vault(std::filesystem::path path, std::string_view file,
                                                  const VaultHead& head, VaultKey& data_key) {
    struct Wiper {
        VaultKey& key;
        ~Wiper() { wipe(key); }
    } wiper{data_key};
    if (file.size() < kVaultHeadSize) return make_error("it stops before its body");
    std::uint64_t actual = file.size() - kVaultHeadSize;
    if (actual != head.body_length)
        return make_error("its body should be " + std::to_string(head.body_length) + " bytes and is " +
                          std::to_string(actual));
    auto plain = open_body(file.substr(kVaultHeadSize), data_key, head.body_nonce, file.substr(0, kVaultHeadSize));
    if (!plain) return std::move(plain).take_error();
    auto body = parse_vault_body(*plain);
    wipe(plain->data(), plain->size());
    if (!body) return std::move(body).take_error();
    auto recovered = recover_unsafe_names(*body);
    auto tree = MemFs::from_body(path, *body);
    wipe_vault_body(*body);
    auto vault = std::make_shared<SealedVault>(std::move(path), std::move(tree), data_key, head);
    vault->recovered_ = std::move(recovered);
    return vault;
}

Result<std::shared_ptr<SealedVault>> create_vault_file(std::filesystem::path path, std::string_view passphrase,
                                                       const KdfParams& params) {
    if (something_at(path)) return make_error("there's something at " + path.string() + " already");
    VaultHead head;
    head.vault_id = random_array<16>();
    head.salt = random_array<16>();
    head.kdf = params;
    VaultKey data_key = random_array<32>();
    auto key = derive_vault_key(passphrase, head.salt, params);
    if (!key) {
        wipe(data_key);
        return std::move(key).take_error();
    }
    auto slot = wrap_key(data_key, *key);
    wipe(*key);
    if (!slot) {
        wipe(data_key);
        return std::move(slot).take_error();
    }
    head.passphrase_slot = *slot;
    auto tree = std::make_unique<MemFs>(path);
    auto vault = std::make_shared<SealedVault>(path, std::move(tree), data_key, head);
    wipe(data_key);
    vault->mark_dirty();
    auto sealed = seal_vault(*vault);
    if (!sealed) return std::move(sealed).take_error();
    return vault;
}

Result<void> seal_vault(SealedVault& v) {
    std::lock_guard seal_guard(v.seal_lock_);
    if (!v.dirty_.exchange(false, std::memory_order_acq_rel)) return {};
    auto fail = [&](Error e) -> Result<void> {
        v.dirty_.store(true);
        return e;
    };
    auto snapshot = v.tree_->snapshot();
    if (!snapshot) return fail(make_error(kWedged));
    std::string plain = encode_vault_body(*snapshot);
    wipe_vault_body(*snapshot);

    auto result = v.with_head<Result<void>>(
        [&]() -> Result<void> {
            // Another process of this computer seals under the same lock, so its check and
            // write never interleave with ours.
            FolderLock folder_lock(v.path_);
            auto on_disk = read_disk_head(v.path_);
            bool conflict = on_disk && (on_disk->seal_counter != v.head_.seal_counter ||
                                        on_disk->body_nonce != v.file_nonce_);
            std::uint64_t counter_before = v.head_.seal_counter;
            auto restore = [&](Error e) -> Result<void> {
                v.head_.seal_counter = counter_before;
                return e;
            };
            v.head_.body_nonce = random_array<24>();
            v.head_.body_length = plain.size() + 16;
            v.head_.seal_counter += 1;
            v.head_.version = kVaultVersion;
            std::string file = encode_vault_head(v.head_);
            auto sealed = seal_body(plain, v.data_key_, v.head_.body_nonce, file);
            if (!sealed) return restore(std::move(sealed).take_error());
            if (sealed->size() != v.head_.body_length)
                return restore(make_error("it sealed to " + std::to_string(sealed->size()) + " bytes where " +
                                          std::to_string(v.head_.body_length) + " were looked for"));
            file += *sealed;

            if (!conflict) {
                auto written = write_file_atomic(v.path_, file);
                if (!written) return restore(make_error("the vault couldn't be written: " + written.error()));
                v.file_nonce_ = v.head_.body_nonce;
                v.into_copy_ = false;
                return {};
            }
            v.head_.seal_counter = counter_before;
            // After a conflict the edits still reach the disk: this computer's copy is kept
            // up to date, as long as the file at its name is still that copy.
            bool have_copy = v.conflict_copy_made_.load() && v.conflict_copy_ &&
                             (!something_at(*v.conflict_copy_) ||
                              (read_disk_vault_head(*v.conflict_copy_) == counter_before + 1 &&
                               peek_vault_head(*v.conflict_copy_).ok() &&
                               peek_vault_head(*v.conflict_copy_).value() == v.head_.vault_id));
            auto copy = have_copy ? *v.conflict_copy_ : conflict_copy_path(v.path_);
            auto written = write_file_atomic(copy, file);
            if (!written) return make_error("the vault couldn't be written: " + written.error());
            v.conflict_copy_ = copy;
            v.conflict_copy_made_.store(true);
            v.into_copy_ = true;
            return {};
        },
        Result<void>(make_error(kWedged)));
    wipe(plain.data(), plain.size());
    if (!result) return fail(std::move(result).take_error());
    return {};
}

bool has_kept_key(SealedVault& v) {
    return v.with_head<bool>([&] { return !all_zero(v.head_.kept_key_slot); }, false);
}

Result<VaultKey> keep_key_here(SealedVault& v) {
    VaultKey kept = random_array<32>();
    auto wrapped = v.with_head<Result<void>>(
        [&]() -> Result<void> {
            auto slot = wrap_key(v.data_key_, kept);
            if (!slot) return std::move(slot).take_error();
            v.head_.kept_key_slot = *slot;
            return {};
        },
        Result<void>(make_error(kWedged)));
    if (!wrapped) {
        wipe(kept);
        return std::move(wrapped).take_error();
    }
    v.mark_dirty();
    auto sealed = seal_vault(v);
    if (!sealed) {
        wipe(kept);
        return std::move(sealed).take_error();
    }
    Result<VaultKey> out(kept);
    wipe(kept);
    return out;
}

Result<void> forget_kept_key(SealedVault& v) {
    auto changed = v.with_head<Result<bool>>(
        [&]() -> Result<bool> {
            if (all_zero(v.head_.kept_key_slot)) return false;
            v.head_.kept_key_slot.fill(0);
            return true;
        },
        Result<bool>(make_error(kWedged)));
    if (!changed) return std::move(changed).take_error();
    if (!*changed) return {};
    v.mark_dirty();
    return seal_vault(v);
}

Result<void> change_vault_passphrase(SealedVault& v, std::string_view passphrase) {
    auto salt = random_array<16>();
    auto changed = v.with_head<Result<void>>(
        [&]() -> Result<void> {
            auto key = derive_vault_key(passphrase, salt, v.head_.kdf);
            if (!key) return std::move(key).take_error();
            auto slot = wrap_key(v.data_key_, *key);
            wipe(*key);
            if (!slot) return std::move(slot).take_error();
            v.head_.passphrase_slot = *slot;
            v.head_.salt = salt;
            return {};
        },
        Result<void>(make_error(kWedged)));
    if (!changed) return changed;
    v.mark_dirty();
    return seal_vault(v);
}

bool plugins_may_have_vault(SealedVault& v) {
    return v.with_head<bool>([&] { return (v.head_.flags & 1) != 0; }, false);
}

Result<void> set_plugins_may_have_vault(SealedVault& v, bool allowed) {
    auto changed = v.with_head<Result<bool>>(
        [&]() -> Result<bool> {
            if (((v.head_.flags & 1) != 0) == allowed) return false;
            v.head_.flags = static_cast<std::uint16_t>(allowed ? (v.head_.flags | 1) : (v.head_.flags & ~1u));
            return true;
        },
        Result<bool>(make_error(kWedged)));
    if (!changed) return std::move(changed).take_error();
    if (!*changed) return {};
    v.mark_dirty();
    return seal_vault(v);
}

Result<void> set_writer_id(SealedVault& v, const std::array<std::uint8_t, 16>& id) {
    return v.with_head<Result<void>>(
        [&]() -> Result<void> {
            v.head_.writer_id = id;
            return {};
        },
        Result<void>(make_error(kWedged)));
}

std::uint64_t seal_counter(SealedVault& v) {
    return v.with_head<std::uint64_t>([&] { return v.head_.seal_counter; }, 0);
}

VaultId sealed_vault_id(SealedVault& v) {
    return v.with_head<VaultId>([&] { return v.head_.vault_id; }, VaultId{});
}

std::optional<std::filesystem::path> sealing_into_copy(SealedVault& v) {
    return v.with_head<std::optional<std::filesystem::path>>(
        [&]() -> std::optional<std::filesystem::path> {
            if (!v.into_copy_) return std::nullopt;
            return v.conflict_copy_;
        },
        std::nullopt);
}

}  // namespace tavrik
