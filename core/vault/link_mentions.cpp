#include "core/vault/link_mentions.h"

#include <algorithm>

#include "core/markdown/links.h"
#include "core/markdown/unicode_text.h"
#include "shared/text_case.h"

namespace tavrik {
namespace {

bool plain_link(std::string_view link) {
    return std::none_of(link.begin(), link.end(),
                        [](char c) { return c == '%' || static_cast<unsigned char>(c) >= 0x80; });
}

using mdtext::lower_ascii;

// Sets the bit of every three-byte and every four-byte piece of text, ASCII lowered (the rest as
// it is).
void add_pieces(std::string_view text, LinkDigest& digest) {
    if (text.size() < 3) return;
    std::uint64_t piece = (static_cast<std::uint64_t>(static_cast<unsigned char>(lower_ascii(text[0]))) << 8) |
                          static_cast<unsigned char>(lower_ascii(text[1]));
    for (std::size_t at = 2; at < text.size(); ++at) {
        piece = ((piece << 8) | static_cast<unsigned char>(lower_ascii(text[at]))) & 0xFFFFFFFFu;
        const std::uint64_t three = ((piece & 0xFFFFFFu) * 0x9E3779B97F4A7C15ull) >> 57;  // 0..127
        digest.bits[three >> 6] |= std::uint64_t{1} << (three & 63);
        if (at < 3) continue;
        const std::uint64_t four = (piece * 0xC2B2AE3D27D4EB4Full) >> 57;
        digest.bits[2 + (four >> 6)] |= std::uint64_t{1} << (four & 63);
    }
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// lower_text(percent_decode(link)) into out, without either's copies, for a link that is ASCII
// once decoded (most escaped links: a space written "%20"); false for any other.
bool ascii_decoded_lower(std::string_view link, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < link.size(); ++i) {
        char c = link[i];
        if (static_cast<unsigned char>(c) >= 0x80) return false;
        if (c == '%' && i + 2 < link.size()) {
            const int high = hex_value(link[i + 1]);
            const int low = high < 0 ? -1 : hex_value(link[i + 2]);
            if (low >= 0) {
                const int byte = high * 16 + low;
                if (byte >= 0x80) return false;
                if (byte < 0x20) {
                    // Decoding stops at a control character: the link stays as written.
                    if (std::any_of(link.begin(), link.end(), [](char k) { return static_cast<unsigned char>(k) >= 0x80; }))
                        return false;
                    out.assign(link);
                    for (char& k : out) k = lower_ascii(k);
                    return true;
                }
                c = static_cast<char>(byte);
                i += 2;
            }
        }
        out += lower_ascii(c);
    }
    return true;
}

}  // namespace

std::string decoded_lower_link(std::string_view link) {
    std::string out;
    if (ascii_decoded_lower(link, out)) return out;
    return lower_text(percent_decode(link));
}

bool link_mentions(std::string_view link, std::string_view needle) {
    if (!plain_link(link)) return decoded_lower_link(link).find(needle) != std::string::npos;
    if (needle.size() > link.size()) return false;
    if (needle.empty()) return true;
    // Most places are passed over on their first byte.
    const char first = lower_ascii(needle[0]);
    const char capital = first >= 'a' && first <= 'z' ? static_cast<char>(first - 32) : first;
    for (std::size_t at = 0; at + needle.size() <= link.size(); ++at) {
        if (link[at] != first && link[at] != capital) continue;
        if (mdtext::starts_with_ignore_ascii_case(link.substr(at), needle)) return true;
    }
    return false;
}

// A plain link's pieces are its own, ASCII lowered, as link_mentions compares them; another's
// are those of the text link_mentions searches. Both hold every piece of a needle they mention,
// ASCII lowered.
LinkDigest link_digest(const std::vector<std::string>& links) {
    thread_local std::string decoded;
    LinkDigest digest;
    for (const std::string& link : links) {
        if (plain_link(link)) {
            add_pieces(link, digest);
        } else if (ascii_decoded_lower(link, decoded)) {
            add_pieces(decoded, digest);
        } else {
            add_pieces(decoded_lower_link(link), digest);
        }
    }
    return digest;
}

LinkDigest needle_digest(std::string_view needle) {
    LinkDigest digest;
    add_pieces(needle, digest);
    return digest;
}

}  // namespace tavrik
