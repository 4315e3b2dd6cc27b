#include "script/module_loader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavrik::script {

namespace fs = std::filesystem;

namespace {

bool plain_name(const fs::path& part) {
    std::string s = part.string();
    return !s.empty() && s != "." && s != ".." && s.find('/') == std::string::npos && part != part.root_path();
}

// The parts of `path` after `folder`, or nothing when path doesn't begin with folder.
std::optional<std::vector<fs::path>> remainder(const fs::path& path, const fs::path& folder) {
    auto p = path.begin(), f = folder.begin();
    for (; f != folder.end(); ++f) {
        if (f->empty() && std::next(f) == folder.end()) break;  // a trailing separator
        if (p == path.end() || *p != *f) return std::nullopt;
        ++p;
    }
    std::vector<fs::path> parts;
    for (; p != path.end(); ++p) parts.push_back(*p);
    return parts;
}

std::string link_text(const fs::path& path, const fs::path& folder) {
    return relative_path_text(path, folder) + " is a link, and a plugin's files are its own";
}

}  // namespace

std::string relative_path_text(const fs::path& path, const std::optional<fs::path>& base) {
    if (!base) return path.string();
    auto parts = remainder(path, *base);
    if (!parts) return path.string();
    std::string out;
    for (const fs::path& p : *parts) {
        if (!out.empty()) out += '/';
        out += p.string();
    }
    return out;
}

Result<void> check_script_path(const fs::path& path, const fs::path& folder) {
    auto parts = remainder(path, folder);
    if (!parts) return make_error("it isn't in the plugin's folder");
    fs::path at = folder;
    for (const fs::path& part : *parts) {
        if (!plain_name(part)) return make_error("it isn't in the plugin's folder");
        at /= part;
        struct stat st;
        if (::lstat(at.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return make_error(link_text(path, folder));
    }
    return {};
}

Result<std::string> read_script_file(const fs::path& path, const fs::path& folder) {
    auto parts = remainder(path, folder);
    if (!parts || parts->empty()) return make_error("it isn't in the plugin's folder");
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return make_error(std::strerror(errno));
    for (std::size_t i = 0; i < parts->size(); ++i) {
        const fs::path& part = (*parts)[i];
        if (!plain_name(part)) {
            ::close(dir);
            return make_error("it isn't in the plugin's folder");
        }
        bool last = i + 1 == parts->size();
        int fd = ::openat(dir, part.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (last ? 0 : O_DIRECTORY));
        int err = errno;
        ::close(dir);
        if (fd < 0) {
            if (err == ELOOP || err == ENOTDIR) {
                struct stat st;
                if (::lstat(path.c_str(), &st) == 0 || err == ELOOP) return make_error(link_text(path, folder));
            }
            return make_error(std::strerror(err));
        }
        dir = fd;
    }
    struct stat st;
    if (::fstat(dir, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(dir);
        return make_error("it isn't a file");
    }
    if (static_cast<std::uint64_t>(st.st_size) > kMaxScriptBytes) {
        ::close(dir);
        return make_error("it's larger than " + std::string(kMaxScriptSizeText));
    }
    std::string text;
    char buf[65536];
    while (true) {
        ssize_t n = ::read(dir, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(dir);
            return make_error(std::strerror(err));
        }
        if (n == 0) break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > kMaxScriptBytes) {
            ::close(dir);
            return make_error("it's larger than " + std::string(kMaxScriptSizeText));
        }
    }
    ::close(dir);
    return text;
}

Result<Source> ScriptModuleLoader::load(const std::string& root, const std::vector<std::string>& module) {
    fs::path base = fs::path(root).parent_path();
    if (root.empty() || base.empty()) return make_error("a module needs a file to be beside");
    for (const std::string& part : module) {
        if (!plain_name(part)) return make_error("a module is named by its name alone");
        base /= part;
    }
    fs::path candidates[2] = {base / "mod.rn", fs::path(base.string() + ".rn")};
    std::optional<fs::path> chosen;
    for (const fs::path& c : candidates) {
        struct stat st;
        if (::lstat(c.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            chosen = c;
            break;
        }
    }
    if (!chosen) {
        std::string name = relative_path_text(base, folder_);
        return make_error("there's no " + name + ".rn (or " + name + "/mod.rn) for it");
    }
    if (auto ok = check_script_path(*chosen, folder_); !ok) return std::move(ok).take_error();
    Result<std::string> text = read_script_file(*chosen, folder_);
    if (!text) return std::move(text).take_error();
    return Source{relative_path_text(*chosen, folder_), std::move(text).value(), chosen->string()};
}

}  // namespace tavrik::script
