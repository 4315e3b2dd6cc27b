#include "ui/looks/mark/icon_assets.h"

#include <span>
#include <system_error>

#include "fs/atomic_write.h"
#include "ui/looks/mark/app_mark.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t apple_sizes[] = {32, 64, 128, 256, 512, 1024};
constexpr std::uint32_t general_sizes[] = {16, 24, 32, 48, 64, 128, 256, 512, 1024};

struct IcnsType {
    const char* type;
    std::uint32_t size;
};
constexpr IcnsType icns_types[] = {{"ic07", 128}, {"ic08", 256}, {"ic09", 512}, {"ic10", 1024},
                                   {"ic11", 32},  {"ic12", 64},  {"ic13", 256}, {"ic14", 512}};

void put_be32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}
void put_le16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put_le32(std::string& out, std::uint32_t v) {
    put_le16(out, v & 0xFFFF);
    put_le16(out, v >> 16);
}

const std::string* png_of(const std::vector<SizedPng>& list, std::uint32_t size) {
    for (const SizedPng& p : list)
        if (p.size == size) return &p.png;
    return nullptr;
}

}  // namespace

Result<std::vector<SizedPng>> mark_pngs(std::span<const std::uint32_t> sizes, bool full_bleed) {
    std::vector<SizedPng> out;
    for (std::uint32_t size : sizes) {
        if (size == 1024) {
            // The mark's own picture size.
            Result<std::string> png = render_app_mark_png(full_bleed);
            if (!png) return std::move(png).take_error();
            out.push_back({size, std::move(png).value()});
            continue;
        }
        std::optional<RgbaPixels> px = render_app_mark(size, full_bleed);
        if (!px) return make_error("the mark couldn't be drawn");
        Result<std::string> png = encode_png(*px);
        if (!png) return std::move(png).take_error();
        out.push_back({size, std::move(png).value()});
    }
    return out;
}

std::string icns_file(const std::vector<SizedPng>& apple) {
    std::string entries;
    for (const IcnsType& t : icns_types) {
        const std::string* png = png_of(apple, t.size);
        if (!png) continue;
        entries += t.type;
        put_be32(entries, static_cast<std::uint32_t>(png->size() + 8));
        entries += *png;
    }
    std::string out = "icns";
    put_be32(out, static_cast<std::uint32_t>(8 + entries.size()));
    return out + entries;
}

std::string ico_file(const std::vector<SizedPng>& pictures) {
    std::string out;
    put_le16(out, 0);
    put_le16(out, 1);
    put_le16(out, static_cast<std::uint32_t>(pictures.size()));
    std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * pictures.size());
    for (const SizedPng& p : pictures) {
        const char side = static_cast<char>(p.size >= 256 ? 0 : p.size);
        out += side;
        out += side;
        out += '\0';
        out += '\0';
        put_le16(out, 1);
        put_le16(out, 32);
        put_le32(out, static_cast<std::uint32_t>(p.png.size()));
        put_le32(out, offset);
        offset += static_cast<std::uint32_t>(p.png.size());
    }
    for (const SizedPng& p : pictures) out += p.png;
    return out;
}

std::string icon_bundle_json() {
    return R"({
  "fill-specializations" : [
    {
      "value" : {
        "solid" : "srgb:0.65490,0.54510,0.98039,1.00000"
      }
    },
    {
      "appearance" : "dark",
      "value" : {
        "solid" : "srgb:0.09804,0.09804,0.11373,1.00000"
      }
    }
  ],
  "groups" : [
    {
      "hidden" : false,
      "layers" : [
        {
          "hidden-specializations" : [
            {
              "value" : false
            },
            {
              "appearance" : "dark",
              "value" : true
            },
            {
              "appearance" : "tinted",
              "value" : false
            }
          ],
          "image-name" : "t-light.png",
          "name" : "t-light"
        },
        {
          "hidden-specializations" : [
            {
              "value" : true
            },
            {
              "appearance" : "dark",
              "value" : false
            },
            {
              "appearance" : "tinted",
              "value" : true
            }
          ],
          "image-name" : "t-dark.png",
          "name" : "t-dark"
        }
      ],
      "shadow" : {
        "kind" : "neutral",
        "opacity" : 0.5
      },
      "translucency" : {
        "enabled" : false,
        "value" : 0.5
      }
    }
  ],
  "supported-platforms" : {
    "squares" : [
      "macOS"
    ]
  }
}
)";
}

Result<void> write_output(std::vector<fs::path>& written, const fs::path& path, std::string_view bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return make_error(path.parent_path().string() + ": " + ec.message());
    FsResult<void> wrote = atomic_write(path, bytes);
    if (!wrote) return make_error(wrote.error());
    written.push_back(path);
    return {};
}

Result<std::vector<fs::path>> write_icon_assets(const fs::path& folder) {
    Result<std::vector<SizedPng>> apple = mark_pngs(apple_sizes, false);
    if (!apple) return std::move(apple).take_error();
    Result<std::vector<SizedPng>> general = mark_pngs(general_sizes, true);
    if (!general) return std::move(general).take_error();

    std::vector<fs::path> written;
    const auto write = [&](const fs::path& path, std::string_view bytes) { return write_output(written, folder / path, bytes); };
    if (auto r = write("tavrik.icns", icns_file(*apple)); !r) return std::move(r).take_error();
    std::vector<SizedPng> ico;
    for (const SizedPng& p : *general)
        if (p.size <= 256) ico.push_back(p);
    if (auto r = write("tavrik.ico", ico_file(ico)); !r) return std::move(r).take_error();
    for (const SizedPng& p : *general) {
        if (p.size > 512) continue;
        const std::string side = std::to_string(p.size);
        if (auto r = write(fs::path("hicolor") / (side + "x" + side) / "apps" / "tavrik.png", p.png); !r)
            return std::move(r).take_error();
    }
    if (auto r = write("tavrik.png", general->back().png); !r) return std::move(r).take_error();
    if (auto r = write("tavrik-macos.png", apple->back().png); !r) return std::move(r).take_error();
    for (const auto& [name, color] : {std::pair{"t-light.png", mark_letter_color}, std::pair{"t-dark.png", mark_square_color}}) {
        Result<std::string> letter = render_mark_letter(color);
        if (!letter) return std::move(letter).take_error();
        if (auto r = write(fs::path("tavrik.icon") / "Assets" / name, *letter); !r) return std::move(r).take_error();
    }
    if (auto r = write(fs::path("tavrik.icon") / "icon.json", icon_bundle_json()); !r) return std::move(r).take_error();
    std::optional<RgbaPixels> background = render_dmg_background();
    if (!background) return make_error("the disk image's window couldn't be drawn");
    Result<std::string> png = encode_png(*background);
    if (!png) return std::move(png).take_error();
    if (auto r = write("dmg-background.png", *png); !r) return std::move(r).take_error();
    return written;
}

}  // namespace tavrik
