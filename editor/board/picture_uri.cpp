#include "editor/board/picture_uri.h"

#include <stb/stb_image.h>

#include <memory>

#include "core/markdown/links.h"
#include "fs/disk_fs.h"
#include "fs/fs.h"
#include "fs/vault_path.h"
#include "core/markdown/unicode_text.h"
#include "ui/kit/paint/icon_svg.h"
#include "ui/looks/mark/app_mark.h"
#include "ui/views/images/avif/avif_decode.h"
#include "ui/kit/paint/png_encode.h"
#include "ui/views/images/file_previews.h"

namespace tavrik {
namespace {

std::optional<std::string_view> media_type(std::string_view extension) {
    if (extension == "png" || extension == "bmp" || extension == "avif") return "image/png";
    if (extension == "jpg" || extension == "jpeg") return "image/jpeg";
    if (extension == "gif") return "image/gif";
    if (extension == "svg") return "image/svg+xml";
    if (extension == "webp") return "image/webp";
    return std::nullopt;
}

// The text after the last dot of the name; none when the only dot is its first character.
std::optional<std::string> lower_extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return std::nullopt;
    return mdtext::lower_ascii(name.substr(dot + 1));
}

// A disk path inside the vault root as a vault path; none outside it (or through a link out).
std::optional<std::string> inside_vault(const std::filesystem::path& root, const std::filesystem::path& path) {
    std::optional<std::string> inside = vault_path_of(root, path);
    if (!inside || inside->empty()) return std::nullopt;
    if (!check_confined(root, path)) return std::nullopt;
    return inside;
}

bool is_vault_file(Fs& fs, const std::string& path) {
    FsResult<FsMeta> meta = fs.metadata(path);
    return meta && !meta->is_dir;
}

// The first frame of an AVIF picture (fitted by its decoder to 1600 pixels a side) as PNG.
std::optional<std::string> avif_as_png(std::string_view bytes) {
    DecodedPicture decoded = decode_avif(bytes);
    if (decoded.kind != DecodedPicture::Kind::Frames || decoded.frames.empty()) return std::nullopt;
    RgbaPixels& first = decoded.frames.front().image;
    unpremultiply_embedded(first.rgba);
    return encode_png(first.width, first.height, first.rgba);
}

std::optional<std::string> bmp_as_png(const std::string& bytes) {
    int w = 0, h = 0, channels = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    const int length = static_cast<int>(bytes.size());
    if (!stbi_info_from_memory(data, length, &w, &h, &channels)) return std::nullopt;
    if (w <= 0 || h <= 0 || w > kMaxEmbeddedBmpSide || h > kMaxEmbeddedBmpSide) return std::nullopt;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels(stbi_load_from_memory(data, length, &w, &h, &channels, 4),
                                                     stbi_image_free);
    if (!pixels) return std::nullopt;
    RgbaPixels picture;
    picture.width = static_cast<std::uint32_t>(w);
    picture.height = static_cast<std::uint32_t>(h);
    picture.rgba.assign(pixels.get(), pixels.get() + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    Result<std::string> png = encode_png(picture);
    if (!png) return std::nullopt;
    return std::move(*png);
}

}  // namespace

std::string encode_base64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t v = (static_cast<std::uint8_t>(bytes[i]) << 16) |
                                (static_cast<std::uint8_t>(bytes[i + 1]) << 8) | static_cast<std::uint8_t>(bytes[i + 2]);
        out += {kAlphabet[(v >> 18) & 63], kAlphabet[(v >> 12) & 63], kAlphabet[(v >> 6) & 63], kAlphabet[v & 63]};
    }
    if (const std::size_t left = bytes.size() - i; left > 0) {
        std::uint32_t v = static_cast<std::uint8_t>(bytes[i]) << 16;
        if (left == 2) v |= static_cast<std::uint8_t>(bytes[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += left == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> picture_data_uri(std::string_view target, Fs& fs,
                                            const std::optional<std::filesystem::path>& vault_root,
                                            const std::optional<std::filesystem::path>& base_folder,
                                            std::optional<FileNameIndex>& names) {
    if (!vault_root) return std::nullopt;
    const std::filesystem::path wanted = std::filesystem::u8path(percent_decode(target));
    std::optional<std::string> found;
    if (wanted.is_absolute()) {
        // Only a file inside the vault is embedded, wherever the path points.
        found = inside_vault(*vault_root, wanted);
        if (found && !is_vault_file(fs, *found)) found.reset();
        if (!found) return std::nullopt;
    } else {
        for (const std::optional<std::filesystem::path>& folder : {base_folder, vault_root}) {
            if (!folder) continue;
            std::optional<std::string> candidate = inside_vault(*vault_root, (*folder / wanted).lexically_normal());
            if (candidate && is_vault_file(fs, *candidate)) {
                found = std::move(candidate);
                break;
            }
        }
    }
    if (!found) {
        const std::string name = wanted.filename().string();
        if (name.empty() || name == "." || name == "..") return std::nullopt;
        if (!names) names = file_name_index(fs);
        auto hit = names->find(name);
        if (hit == names->end()) return std::nullopt;
        found = inside_vault(*vault_root, hit->second);
        if (!found) return std::nullopt;
    }
    const std::optional<std::string> extension = lower_extension(std::filesystem::path(*found).filename().string());
    const std::optional<std::string_view> type = extension ? media_type(*extension) : std::nullopt;
    if (!type) return std::nullopt;
    FsResult<FsMeta> meta = fs.metadata(*found);
    if (!meta || meta->is_dir || meta->len > kMaxEmbeddedPictureBytes) return std::nullopt;
    FsResult<std::string> bytes = fs.read(*found);
    if (!bytes || bytes->size() > kMaxEmbeddedPictureBytes) return std::nullopt;
    std::string embedded = std::move(*bytes);
    if (*extension == "bmp" || *extension == "avif") {
        std::optional<std::string> png = *extension == "bmp" ? bmp_as_png(embedded) : avif_as_png(embedded);
        if (!png) return std::nullopt;
        embedded = std::move(*png);
    }
    return "data:" + std::string(*type) + ";base64," + encode_base64(embedded);
}

}  // namespace tavrik
