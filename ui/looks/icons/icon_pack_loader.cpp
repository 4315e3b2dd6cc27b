#include "ui/looks/icons/icon_pack_loader.h"

#include <algorithm>
#include <system_error>

#include "core/markdown/unicode_text.h"
#include "shared/color.h"
#include "shared/utf8.h"
#include "ui/looks/icons/icon_decode.h"
#include "ui/kit/paint/icon_svg.h"
#include "ui/looks/icons/pack_listing.h"
#include "ui/looks/icons/pack_file.h"
#include "ui/looks/icons/pack_toml.h"
#include "ui/kit/paint/icon_names.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

bool icon_name_characters(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
    });
}

struct PictureFile {
    std::string name;
    std::string stem;
    bool vector = false;
};

std::optional<PictureFile> picture_file(const std::string& name) {
    if (name == "pack.toml") return std::nullopt;
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    std::string stem = name.substr(0, dot);
    if (!icon_name_characters(stem)) return std::nullopt;
    return PictureFile{name, std::move(stem), mdtext::lower_ascii(name.substr(dot + 1)) == "svg"};
}

// "#rrggbb", "#rgb", "0x…" and bare hex digits (3, 4, 6 or 8 of them).
std::optional<Color32> hex_color(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    if (text.starts_with('#')) text.remove_prefix(1);
    else if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    const std::optional<Color> c = parse_color(text);
    if (!c) return std::nullopt;
    return Color32::from_color(*c);
}

}  // namespace

IconPack load_icon_pack(const fs::path& folder) {
    IconPack pack;
    pack.name = lossy_utf8(folder.filename().empty() ? folder.parent_path().filename().string() : folder.filename().string());

    std::optional<PackToml> settings;
    if (std::optional<std::string> text = read_pack_file(folder / "pack.toml", max_pack_toml_bytes); text && is_utf8(*text)) {
        Result<PackToml> read = read_pack_toml(*text);
        if (read) settings = std::move(read).value();
        else pack.problems.push_back("pack.toml: " + read.error());
    }
    const bool tint = settings && settings->tint ? *settings->tint : true;
    if (settings && settings->name) pack.name = *settings->name;

    std::vector<PictureFile> files;
    std::error_code ec;
    for (const fs::path& path : pack_image_files(folder)) {
        if (auto file = picture_file(path.filename().string())) files.push_back(std::move(*file));
    }
    std::sort(files.begin(), files.end(), [](const PictureFile& a, const PictureFile& b) {
        if (a.stem != b.stem) return a.stem < b.stem;
        if (a.vector != b.vector) return a.vector;
        return a.name < b.name;
    });

    for (const PictureFile& file : files) {
        std::optional<RgbaPixels> pixels;
        if (std::optional<std::string> bytes =
                read_pack_file(folder / file.name, file.vector ? max_svg_text_bytes : max_picture_file_bytes)) {
            pixels = file.vector ? render_icon_svg(*bytes) : decode_icon_picture(*bytes);
        }
        if (!pixels) {
            pack.problems.push_back("\u201c" + lossy_utf8(file.name) + "\u201d couldn't be read as an image");
            continue;
        }
        if (tint) make_mask(*pixels);
        Icon icon = icon_from_name(file.stem).value_or(Icon{});
        if (!icon.present())
            icon = register_custom_icon(file.stem, file.stem.starts_with("folder-") ? Icon(IconKind::Folder)
                                                                                     : Icon(IconKind::Attachment));
        std::shared_ptr<const IconTexture> texture = make_icon_texture("icon-" + pack.name + "-" + file.stem, *pixels);
        if (!texture) continue;  // no renderer: nothing can show it
        pack.pictures.insert_or_assign(icon, PackPicture{std::move(texture), tint});
    }

    if (settings && settings->has_files && !settings->files_is_table) pack.problems.push_back("[files] is a table of extensions");
    if (settings) {
        std::unordered_map<std::string, std::string> first_key;  // file key -> the entry's key as written
        for (const auto& [key, look] : settings->files) {
            if (!look) {
                pack.problems.push_back("[files] \u201c" + key + "\u201d: an icon's name, or { icon, color }");
                continue;
            }
            std::string_view bare = key;
            while (bare.starts_with('.')) bare.remove_prefix(1);
            const std::string file_key = mdtext::lower_ascii(bare);
            if (auto earlier = first_key.find(file_key); earlier != first_key.end()) {
                pack.problems.push_back("[files] \u201c" + earlier->second + "\u201d and \u201c" + key +
                                        "\u201d say the same kind of file: \u201c" + earlier->second + "\u201d is taken");
                continue;
            }
            first_key.emplace(file_key, key);
            FileLookEntry entry;
            if (look->icon) {
                if (auto icon = icon_from_name(*look->icon)) entry.icon = *icon;
                else if (icon_name_characters(*look->icon)) entry.icon = register_custom_icon(*look->icon, Icon(IconKind::Attachment));
                else pack.problems.push_back("[files] \u201c" + key + "\u201d: \u201c" + *look->icon + "\u201d isn't an icon's name");
            }
            if (look->color) {
                if (auto colour = hex_color(*look->color)) entry.color = *colour;
                else pack.problems.push_back("[files] \u201c" + key + "\u201d: \u201c" + *look->color + "\u201d isn't a color");
            }
            pack.files.insert_or_assign(file_key, entry);
        }
    }
    return pack;
}

}  // namespace tavrik
