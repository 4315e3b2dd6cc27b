#include "shared/private_temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tavrik {

std::filesystem::path private_temp_root() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ec;
        std::filesystem::path dir(runtime);
        if (dir.is_absolute() && std::filesystem::is_directory(dir, ec)) return dir;
    }
    return "/tmp";
}

Result<std::filesystem::path> private_temp_dir(std::string_view prefix) {
    if (prefix.empty() || prefix.find('/') != std::string_view::npos || prefix.find('\0') != std::string_view::npos) {
        return make_error("a temporary folder's prefix must be a plain name");
    }
    const std::filesystem::path base = private_temp_root();
    std::string name = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr) {
        return make_error("can't make a temporary folder in " + base.string() + ": " + std::strerror(errno));
    }
    return std::filesystem::path(name);
}

}  // namespace tavrik
