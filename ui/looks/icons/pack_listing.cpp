#include "ui/looks/icons/pack_listing.h"

#include "core/markdown/unicode_text.h"

namespace tavrik {

namespace fs = std::filesystem;

bool is_pack_image_name(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view extension = name.substr(dot + 1);
    return mdtext::equals_ignore_ascii_case(extension, "png") || mdtext::equals_ignore_ascii_case(extension, "svg");
}

std::vector<fs::path> pack_image_files(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (is_pack_image_name(it->path().filename().native())) out.push_back(it->path());
    }
    return out;
}

std::vector<fs::path> pack_folders(const fs::path& icons) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::directory_iterator it(icons, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->symlink_status(type_ec).type() == fs::file_type::directory) out.push_back(it->path());
    }
    return out;
}

}  // namespace tavrik
