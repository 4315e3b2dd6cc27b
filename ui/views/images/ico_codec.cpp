// ICO by hand: the directory's largest entry, a PNG inside it or a bottom-up DIB of 1, 4, 8,
// 24 or 32 bits with its AND mask. Every offset and length is checked against the file first.

#include <algorithm>
#include <sstream>
#include <string>

#include "ui/views/images/picture_codecs.h"
#include "ui/views/images/picture_frame.h"

namespace tavrik {

namespace {

// An icon file is read whole; larger ones are refused.
constexpr std::uint64_t ico_file_limit = 64u << 20;

std::uint32_t le16(const std::string& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 1])) << 8;
}
std::uint32_t le32(const std::string& b, std::size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

struct IcoEntry {
    std::uint32_t width = 0, height = 0, bits = 0;
    std::uint64_t offset = 0, length = 0;
};

std::optional<std::string> read_ico_bytes(std::istream& in) {
    std::string bytes;
    char chunk[8192];
    while (in) {
        in.read(chunk, sizeof chunk);
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > ico_file_limit) return std::nullopt;
    }
    return bytes;
}

// The entry shown: the most pixels, then the most bits; none when the directory is damaged.
std::optional<IcoEntry> best_entry(const std::string& b) {
    if (b.size() < 6 || le16(b, 0) != 0 || le16(b, 2) != 1) return std::nullopt;
    const std::uint32_t count = le16(b, 4);
    if (count == 0 || 6 + static_cast<std::uint64_t>(count) * 16 > b.size()) return std::nullopt;
    std::optional<IcoEntry> best;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + static_cast<std::size_t>(i) * 16;
        IcoEntry e;
        e.width = static_cast<std::uint8_t>(b[at]) ? static_cast<std::uint8_t>(b[at]) : 256;
        e.height = static_cast<std::uint8_t>(b[at + 1]) ? static_cast<std::uint8_t>(b[at + 1]) : 256;
        e.bits = le16(b, at + 6);
        e.length = le32(b, at + 8);
        e.offset = le32(b, at + 12);
        if (e.length == 0 || e.offset + e.length > b.size()) continue;  // past the end: skipped
        const auto rank = [](const IcoEntry& x) { return std::pair(std::uint64_t{x.width} * x.height, x.bits); };
        if (!best || rank(e) > rank(*best)) best = e;
    }
    return best;
}

bool is_png(const std::string& b, std::uint64_t at) {
    static constexpr unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    return b.size() >= at + 8 && std::equal(sig, sig + 8, b.begin() + static_cast<std::ptrdiff_t>(at),
                                            [](unsigned char s, char c) { return s == static_cast<unsigned char>(c); });
}

std::optional<StraightPixels> decode_dib(const std::string& b, const IcoEntry& e) {
    const std::uint64_t at = e.offset, end = e.offset + e.length;
    if (e.length < 40) return std::nullopt;
    const std::uint32_t header = le32(b, at);
    if (header < 40 || at + header > end) return std::nullopt;
    const auto w = static_cast<std::int32_t>(le32(b, at + 4));
    const auto h2 = static_cast<std::int32_t>(le32(b, at + 8));
    const std::uint32_t bits = le16(b, at + 14);
    if (le32(b, at + 16) != 0) return std::nullopt;  // compressed DIBs are not icons
    if (w <= 0 || h2 <= 0 || h2 % 2) return std::nullopt;
    const auto width = static_cast<std::uint32_t>(w), height = static_cast<std::uint32_t>(h2 / 2);
    if (!within_picture_limits(width, height)) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    std::uint64_t palette_at = at + header;
    std::uint64_t colours = 0;
    if (bits <= 8) {
        colours = le32(b, at + 32);
        if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
    }
    const std::uint64_t xor_at = palette_at + colours * 4;
    const std::uint64_t xor_row = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t and_row = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
    const std::uint64_t and_at = xor_at + xor_row * height;
    if (and_at > end) return std::nullopt;
    const bool has_mask = and_at + and_row * height <= end;

    StraightPixels out{width, height, 4, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
    bool any_alpha = false;
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint64_t row = xor_at + xor_row * (height - 1 - y);  // bottom-up
        for (std::uint32_t x = 0; x < width; ++x) {
            std::uint8_t* d = out.bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4;
            auto byte = [&](std::uint64_t i) { return static_cast<std::uint8_t>(b[i]); };
            if (bits >= 24) {
                const std::uint64_t p = row + static_cast<std::uint64_t>(x) * (bits / 8);
                d[0] = byte(p + 2), d[1] = byte(p + 1), d[2] = byte(p);
                d[3] = bits == 32 ? byte(p + 3) : 255;
                if (bits == 32 && d[3]) any_alpha = true;
            } else {
                const std::uint64_t bit = static_cast<std::uint64_t>(x) * bits;
                const std::uint32_t index = (byte(row + bit / 8) >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                if (index >= colours) return std::nullopt;
                const std::uint64_t c = palette_at + index * 4;
                d[0] = byte(c + 2), d[1] = byte(c + 1), d[2] = byte(c), d[3] = 255;
            }
        }
    }
    // The AND mask makes pixels transparent, unless 32-bit pixels carry an alpha of their own.
    if (has_mask && !(bits == 32 && any_alpha)) {
        for (std::uint32_t y = 0; y < height; ++y) {
            const std::uint64_t row = and_at + and_row * (height - 1 - y);
            for (std::uint32_t x = 0; x < width; ++x)
                if ((static_cast<std::uint8_t>(b[row + x / 8]) >> (7 - x % 8)) & 1)
                    out.bytes[(static_cast<std::size_t>(y) * width + x) * 4 + 3] = 0;
        }
    }
    return out;
}

}  // namespace

std::optional<PictureSize> probe_ico(std::istream& in) {
    std::optional<std::string> bytes = read_ico_bytes(in);
    if (!bytes) return std::nullopt;
    std::optional<IcoEntry> e = best_entry(*bytes);
    if (!e) return std::nullopt;
    return PictureSize{e->width, e->height};
}

std::optional<StraightPixels> decode_ico(std::istream& in) {
    std::optional<std::string> bytes = read_ico_bytes(in);
    if (!bytes) return std::nullopt;
    std::optional<IcoEntry> e = best_entry(*bytes);
    if (!e) return std::nullopt;
    if (is_png(*bytes, e->offset)) {
        std::istringstream png(bytes->substr(e->offset, e->length));
        return decode_png(png);
    }
    return decode_dib(*bytes, *e);
}

}  // namespace tavrik
