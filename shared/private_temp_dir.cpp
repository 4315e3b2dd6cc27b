#include "shared/private_temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tavrik {

Result<std::filesystem::path> private_temp_dir(std::string_view prefix) {
    if (prefix.empty() || prefix.find('/') != std::string_view::npos || prefix.find('\0') != std::string_view::npos) {
        return make_error("a temporary folder's prefix must be a plain name");
    }
    std::filesystem::path base = "/tmp";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        std::error_code ec;
        std::filesystem::path dir(runtime);
        if (dir.is_absolute() && std::filesystem::is_directory(dir, ec)) base = dir;
    }
    std::string name = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(name.data()) == nullptr) {
        return make_error("can't make a temporary folder in " + base.string() + ": " + std::strerror(errno));
    }
    return std::filesystem::path(name);
}

}  // namespace tavrik
