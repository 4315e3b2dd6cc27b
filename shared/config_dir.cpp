#include "shared/config_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

namespace tavrik {
namespace {

std::mutex name_lock;
std::optional<std::string> kept_name;

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v) return std::nullopt;
    return std::string(v);
}

std::optional<std::filesystem::path> passwd_home() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return std::nullopt;
    if (!found->pw_dir || !*found->pw_dir) return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

}  // namespace

bool valid_multi_name(std::string_view name) {
    if (name.empty() || name.size() > 32) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

bool set_multi_name(std::string_view name) {
    if (!valid_multi_name(name)) return false;
    std::lock_guard guard(name_lock);
    if (kept_name) return false;
    kept_name = std::string(name);
    return true;
}

std::optional<std::string> multi_name() {
    std::lock_guard guard(name_lock);
    return kept_name;
}

void forget_multi_name_for_tests() {
    std::lock_guard guard(name_lock);
    kept_name.reset();
}

std::optional<std::filesystem::path> home_dir() {
    if (auto home = env("HOME")) return std::filesystem::path(*home);
    if (auto profile = env("USERPROFILE")) return std::filesystem::path(*profile);
    return passwd_home();
}

std::optional<std::filesystem::path> config_dir() {
    std::optional<std::filesystem::path> base;
    if (auto appdata = env("APPDATA")) {
        base = std::filesystem::path(*appdata);
    } else if (auto xdg = env("XDG_CONFIG_HOME"); xdg && std::filesystem::path(*xdg).is_absolute()) {
        base = std::filesystem::path(*xdg);
    } else if (auto home = env("HOME")) {
        base = std::filesystem::path(*home) / ".config";
    } else if (auto pw = passwd_home()) {
        base = *pw / ".config";
    }
    if (!base) return std::nullopt;
    std::optional<std::string> name = multi_name();
    return *base / (name ? "tavrik-" + *name : std::string("tavrik"));
}

std::optional<std::filesystem::path> default_vault_dir() {
    std::optional<std::filesystem::path> home = home_dir();
    if (!home) return std::nullopt;
    return *home / "Notes";
}

}  // namespace tavrik
