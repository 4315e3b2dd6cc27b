#include "fs/sealed_fs.h"

#include "fs/vault_path.h"

namespace tavrik {

std::optional<WatchSpec> SealedFs::watch_spec() const {
    const auto& path = vault_->path();
    if (!path.has_filename() || !path.has_parent_path()) return std::nullopt;
    return WatchSpec{path.parent_path(), path.filename(), false};
}

namespace {

// The tree only takes names that a sealed body may hold, so every seal can be opened again.
FsResult<void> check_name(std::string_view path) {
    if (auto bad = check_fs_path(path); !bad) return bad;
    if (is_exact_vault_path(path)) return {};
    return fs_error(FsErrorKind::invalid_input, std::string(path) + " isn't a vault path");
}

}  // namespace

FsResult<void> SealedFs::changed(FsResult<void> result) {
    if (result) vault_->mark_dirty();
    return result;
}

FsResult<std::unique_ptr<std::istream>> SealedFs::open_read(std::string_view path) {
    return vault_->tree().open_read(path);
}
FsResult<std::string> SealedFs::read(std::string_view path) { return vault_->tree().read(path); }
FsResult<void> SealedFs::write(std::string_view path, std::string_view bytes) {
    if (auto bad = check_name(path); !bad) return bad;
    return changed(vault_->tree().write(path, bytes));
}
FsResult<void> SealedFs::create_new(std::string_view path, std::string_view bytes) {
    if (auto bad = check_name(path); !bad) return bad;
    return changed(vault_->tree().create_new(path, bytes));
}
FsResult<void> SealedFs::append(std::string_view path, std::string_view bytes) {
    if (auto bad = check_name(path); !bad) return bad;
    return changed(vault_->tree().append(path, bytes));
}
FsResult<std::vector<ListEntry>> SealedFs::list(std::optional<std::string_view> folder) {
    return vault_->tree().list(folder);
}
FsResult<FsMeta> SealedFs::metadata(std::string_view path) { return vault_->tree().metadata(path); }
bool SealedFs::exists(std::string_view path) { return vault_->tree().metadata(path).ok(); }
FsResult<void> SealedFs::create_dir(std::string_view path) {
    if (auto bad = check_name(path); !bad) return bad;
    return changed(vault_->tree().create_dir(path));
}
FsResult<void> SealedFs::create_dir_all(std::string_view path) {
    if (auto bad = check_name(path); !bad) return bad;
    return changed(vault_->tree().create_dir_all(path));
}
FsResult<void> SealedFs::rename(std::string_view from, std::string_view to) {
    if (auto bad = check_name(to); !bad) return bad;
    return changed(vault_->tree().rename(from, to));
}
FsResult<void> SealedFs::rename_new(std::string_view from, std::string_view to) {
    if (auto bad = check_name(to); !bad) return bad;
    return changed(vault_->tree().rename_new(from, to));
}
FsResult<void> SealedFs::remove(std::string_view path) { return changed(vault_->tree().remove(path)); }

FsResult<void> SealedFs::flush() {
    auto sealed = seal_vault(*vault_);
    if (!sealed) return fs_other(sealed.error());
    return {};
}

}  // namespace tavrik
