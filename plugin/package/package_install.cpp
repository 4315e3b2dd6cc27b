#include "plugin/package/package_install.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <utility>

#include "fs/disk_file.h"
#include "plugin/keys/signing_key.h"
#include "plugin/manifest/manifest_check.h"
#include "plugin/manifest/plugin_id.h"
#include "plugin/reach/reach_rules.h"
#include "plugin/signers_log.h"
#include "shared/utf8.h"

namespace tavrik {

namespace fs = std::filesystem;

namespace {

// An id names one folder: one plain path step, so nothing outside `plugins` is reached.
Result<void> check_folder_id(std::string_view id) {
    if (id.empty() || !is_path_inside_folder(id) || id.find('/') != std::string_view::npos || id.starts_with("."))
        return make_error("\u201c" + lossy_utf8(id) + "\u201d isn't a plugin id");
    return {};
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd_, o.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// Writes one file below the staging folder: every folder on the way is made or entered
// without following a link, and the file itself is created afresh.
Result<void> write_staged(int staging, std::string_view path, std::string_view bytes) {
    if (!is_path_inside_folder(path)) return make_error("\u201c" + lossy_utf8(path) + "\u201d isn't a path inside the plugin's folder");
    Fd dir(::dup(staging));
    if (!dir.ok()) return make_error(std::strerror(errno));
    std::size_t start = 0;
    for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', start)) {
        std::string step(path.substr(start, slash - start));
        if (::mkdirat(dir.get(), step.c_str(), 0755) != 0 && errno != EEXIST) return make_error(std::strerror(errno));
        Fd next(::openat(dir.get(), step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next.ok()) return make_error(std::strerror(errno));
        dir = std::move(next);
        start = slash + 1;
    }
    std::string name(path.substr(start));
    Fd file(::openat(dir.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.ok()) return make_error(std::strerror(errno));
    ::fchmod(file.get(), 0644);  // whatever the umask, never executable
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(file.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return make_error(std::strerror(errno));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(file.get()) != 0) return make_error(std::strerror(errno));
    return {};
}

Result<void> unpack(const CheckedPackage& package, const fs::path& staging) {
    if (::mkdir(staging.c_str(), 0755) != 0) return make_error(std::strerror(errno));
    Fd root(::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!root.ok()) return make_error(std::strerror(errno));
    for (const PackedFile& file : package.files)
        if (auto written = write_staged(root.get(), file.path, file.bytes); !written) return written;
    if (auto written = write_staged(root.get(), "PACKAGE", package.package_list); !written) return written;
    if (package.signature)
        if (auto written = write_staged(root.get(), "SIGNATURE", *package.signature); !written) return written;
    return {};
}

// Removes `path` and everything below it with one folder open at a time, however deep: down
// by name, back up by "..", each step up checked to be the folder it came down from. A link
// is removed itself, never what it points at.
Result<void> remove_tree(const fs::path& path) {
    auto system_error = [](int error) { return make_error(std::strerror(error)); };
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? Result<void>{} : system_error(errno);
    if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0 ? Result<void>{} : system_error(errno);
    Fd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.ok()) return system_error(errno);
    struct Step {
        std::string name;  // the folder entered, in its parent
        dev_t parent_dev;
        ino_t parent_ino;
    };
    std::vector<Step> steps;
    while (true) {
        Fd listing(::dup(dir.get()));
        if (!listing.ok()) return system_error(errno);
        DIR* d = ::fdopendir(listing.get());
        if (!d) return system_error(errno);
        listing.release();  // the DIR owns it now
        ::rewinddir(d);
        std::optional<std::string> folder;
        int error = 0;
        while (dirent* entry = ::readdir(d)) {
            std::string_view name = entry->d_name;
            if (name == "." || name == "..") continue;
            struct stat child;
            if (::fstatat(dir.get(), entry->d_name, &child, AT_SYMLINK_NOFOLLOW) != 0) {
                error = errno;
                break;
            }
            if (S_ISDIR(child.st_mode)) {
                folder = std::string(name);
                break;
            }
            if (::unlinkat(dir.get(), entry->d_name, 0) != 0) {
                error = errno;
                break;
            }
        }
        ::closedir(d);
        if (error) return system_error(error);
        if (folder) {
            struct stat here;
            if (::fstat(dir.get(), &here) != 0) return system_error(errno);
            Fd next(::openat(dir.get(), folder->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!next.ok()) return system_error(errno);
            steps.push_back({std::move(*folder), here.st_dev, here.st_ino});
            dir = std::move(next);
            continue;
        }
        if (steps.empty()) break;
        Fd parent(::openat(dir.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!parent.ok()) return system_error(errno);
        struct stat up;
        if (::fstat(parent.get(), &up) != 0) return system_error(errno);
        if (up.st_dev != steps.back().parent_dev || up.st_ino != steps.back().parent_ino)
            return make_error("a folder in it was moved while it was being removed");
        if (::unlinkat(parent.get(), steps.back().name.c_str(), AT_REMOVEDIR) != 0) return system_error(errno);
        steps.pop_back();
        dir = std::move(parent);
    }
    dir = Fd(-1);
    if (::rmdir(path.c_str()) != 0) return system_error(errno);
    return {};
}

void remove_quietly(const fs::path& path) { (void)remove_tree(path); }

std::optional<fs::file_status> own_status(const fs::path& path) {
    std::error_code ec;
    fs::file_status status = fs::symlink_status(path, ec);
    if (ec || status.type() == fs::file_type::not_found) return std::nullopt;
    return status;
}

std::optional<Mark> mark_of(const SignersLog& log, std::string_view id) {
    if (log.changes.empty()) return std::nullopt;
    return Mark{log.changes.size(), change_digest(log.changes.back(), id)};
}

bool same_components(const fs::path& a, const fs::path& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

Result<fs::path> install_package(const CheckedPackage& package, const fs::path& config_home) {
    const std::string& id = package.manifest.id;
    if (auto ok = check_folder_id(id); !ok) return std::move(ok).take_error();
    fs::path plugins = config_home / "plugins";
    std::error_code ec;
    fs::create_directories(plugins, ec);
    if (ec) return make_error(ec.message());

    fs::path staging = plugins / ("." + id + ".installing");
    fs::path old = plugins / ("." + id + ".old");
    fs::path target = plugins / id;
    // What a failed install left behind.
    if (auto cleared = remove_tree(staging); !cleared)
        return make_error("couldn't clear " + staging.string() + " left by an earlier install: " + cleared.error());
    if (auto unpacked = unpack(package, staging); !unpacked) {
        remove_quietly(staging);
        return make_error("couldn't write it: " + unpacked.error());
    }
    remove_quietly(old);

    std::optional<fs::file_status> existing = own_status(target);
    if (existing && fs::is_symlink(*existing)) {
        // A development link: the link goes, its source stays.
        if (::unlink(target.c_str()) != 0) return make_error(std::strerror(errno));
        existing.reset();
    }
    if (existing) {
        // Both copies stay whole: the new one takes the name in one step, the old one is
        // left at the staging name and removed after.
        if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
            int error = errno;
            remove_quietly(staging);
            return make_error(std::string("couldn't move it into place: ") + std::strerror(error));
        }
        remove_quietly(staging);
        return target;
    }
    if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
        int error = errno;
        remove_quietly(staging);
        return make_error(std::string("couldn't move it into place: ") + std::strerror(error));
    }
    return target;
}

Result<Trust> check_update_trust(const CheckedPackage& package, const std::optional<Trust>& pinned) {
    if (!package.author) {
        if (pinned)
            return make_error(
                "the version you have is signed and this one isn't: an update has to be signed by a key it trusts");
        return Trust{};
    }
    Trust result;
    if (!package.signers) {
        if (pinned) result = *pinned;
        else result.keys = {*package.author};
    } else if (!pinned) {
        result.keys = current_signers(*package.signers);
        result.log = mark_of(*package.signers, package.manifest.id);
    } else {
        Result<std::vector<std::string>> handed = signers_since_mark(*package.signers, package.manifest.id, *pinned);
        if (!handed) return std::move(handed).take_error();
        result.keys = std::move(*handed);
        result.log = mark_of(*package.signers, package.manifest.id);
    }
    if (result.keys.size() > kMaxSigners) return make_error(too_many_signers_text());
    if (std::find(result.keys.begin(), result.keys.end(), *package.author) == result.keys.end()) {
        // Both sides named, so the person can tell which key the version they have expects.
        std::string trusted;
        for (const std::string& key : result.keys) trusted += (trusted.empty() ? "" : ", ") + key_fingerprint(key);
        return make_error("it's signed by a key the version you have doesn't trust (" + key_fingerprint(*package.author) +
                          "): an update has to be signed by one it trusts (" + trusted +
                          "), or one they handed over to");
    }
    return result;
}

std::optional<SemVersion> read_installed_manifest(const fs::path& config_home, const CheckedPackage& package) {
    if (!check_folder_id(package.manifest.id)) return std::nullopt;
    auto text = read_disk_file(config_home / "plugins" / package.manifest.id / "plugin.toml");
    if (!text || !is_utf8(*text)) return std::nullopt;
    ManifestOrProblems checked = check_manifest(*text);
    if (auto* manifest = std::get_if<PluginManifest>(&checked)) return manifest->version;
    return std::nullopt;
}

Result<InstalledPlugin> link_dev_plugin(const fs::path& source, const fs::path& config_home) {
    std::error_code ec;
    fs::path real = fs::canonical(source, ec);
    if (ec) return make_error(source.string() + ": " + ec.message());
    LoadedPluginOrProblems loaded = load_installed_plugin(real);
    std::vector<std::string> problems;
    if (auto* p = std::get_if<std::vector<std::string>>(&loaded)) problems = *p;
    else problems = std::get<PluginWithProblems>(loaded).file_problems;
    if (!problems.empty()) {
        std::string joined;
        for (const std::string& p : problems) joined += (joined.empty() ? "" : "; ") + p;
        return make_error("it has problems: " + joined);
    }
    PluginManifest manifest = std::move(std::get<PluginWithProblems>(loaded).manifest);
    if (auto ok = check_folder_id(manifest.id); !ok) return std::move(ok).take_error();

    fs::path plugins = config_home / "plugins";
    fs::path link = plugins / manifest.id;
    if (std::optional<fs::file_status> existing = own_status(link)) {
        bool same = false;
        if (fs::is_symlink(*existing)) {
            fs::path target = fs::read_symlink(link, ec);
            same = !ec && same_components(target, real);
        }
        if (!same) return make_error(manifest.id + " is installed already: remove it first");
    } else {
        fs::create_directories(plugins, ec);
        if (ec) return make_error(ec.message());
        fs::create_directory_symlink(real, link, ec);
        if (ec)
            return make_error("couldn't link it into " + plugins.string() + ": " + ec.message() +
                              " (Windows makes links only with Developer Mode on)");
    }
    InstalledPlugin plugin;
    plugin.path = link;
    plugin.readme = find_readme(real, &manifest);
    plugin.link_target = real;
    plugin.loaded = std::move(manifest);
    return plugin;
}

Result<void> delete_installed_plugin(const fs::path& config_home, std::string_view id, bool keep_data) {
    if (!check_folder_id(id)) return make_error(std::string(id) + " isn't installed");
    fs::path folder = config_home / "plugins" / std::string(id);
    std::optional<fs::file_status> existing = own_status(folder);
    if (!existing) return make_error(std::string(id) + " isn't installed");
    if (auto removed = remove_tree(folder); !removed) return make_error("couldn't remove it: " + removed.error());
    if (!keep_data) {
        fs::path data = config_home / "plugin-data" / std::string(id);
        if (auto removed = remove_tree(data); !removed) return make_error("couldn't remove its data: " + removed.error());
    }
    return {};
}

}  // namespace tavrik
