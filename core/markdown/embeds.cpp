#include "core/markdown/embeds.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "core/markdown/unicode_text.h"

namespace tavrik {

using namespace mdtext;

namespace {

struct WikiEmbed {
    std::string_view target;
    std::optional<std::string_view> option;
};

std::optional<WikiEmbed> read_wiki(std::string_view line) {
    std::string_view t = trim_white(line);
    if (t.size() < 5 || t.substr(0, 3) != "![[" || t.substr(t.size() - 2) != "]]") return std::nullopt;
    std::string_view inside = t.substr(3, t.size() - 5);
    WikiEmbed out;
    std::size_t bar = inside.find('|');
    if (bar == std::string_view::npos) {
        out.target = trim_white(inside);
    } else {
        out.target = trim_white(inside.substr(0, bar));
        out.option = inside.substr(bar + 1);
    }
    return out;
}

// A decimal number before the first "x" of an option: "300" and "300x200" both mean 300.
std::optional<float> read_embed_width(std::string_view option) {
    std::size_t x = option.find('x');
    std::string_view s = trim_white(option.substr(0, x));
    if (s.empty()) return std::nullopt;
    std::size_t i = 0;
    if (s[i] == '+' || s[i] == '-') ++i;
    bool digit = false, dot = false;
    for (; i < s.size(); ++i) {
        if (is_ascii_digit(s[i])) digit = true;
        else if (s[i] == '.' && !dot) dot = true;
        else if ((s[i] == 'e' || s[i] == 'E') && digit) {
            std::size_t j = i + 1;
            if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
            if (j >= s.size()) return std::nullopt;
            for (; j < s.size(); ++j) {
                if (!is_ascii_digit(s[j])) return std::nullopt;
            }
            break;
        } else return std::nullopt;
    }
    if (!digit) return std::nullopt;
    return std::strtof(std::string(s).c_str(), nullptr);
}

struct ImageForm {
    std::string_view alt;
    std::string destination;
};

std::optional<ImageForm> read_image(std::string_view s) {
    if (s.substr(0, 2) != "![") return std::nullopt;
    std::size_t mid = s.find("](", 2);
    if (mid == std::string_view::npos) return std::nullopt;
    if (s.size() < mid + 3 || s.back() != ')') return std::nullopt;
    std::string_view inside = trim_white(s.substr(mid + 2, s.size() - mid - 3));
    std::size_t title = inside.find(" \"");
    std::string_view dest = title == std::string_view::npos ? inside : trim_white(inside.substr(0, title));
    while (!dest.empty() && (dest.front() == '<' || dest.front() == '>')) dest.remove_prefix(1);
    while (!dest.empty() && (dest.back() == '<' || dest.back() == '>')) dest.remove_suffix(1);
    if (dest.empty()) return std::nullopt;
    if (s.substr(mid + 2).find("](") != std::string_view::npos) return std::nullopt;
    return ImageForm{s.substr(2, mid - 2), std::string(dest)};
}

std::string_view before_hash(std::string_view s) { return s.substr(0, s.find('#')); }

}  // namespace

const VideoHosts& video_hosts() {
    static const VideoHosts hosts;
    return hosts;
}

std::optional<ImageLink> parse_image_link(std::string_view s) {
    auto image = read_image(s);
    if (!image) return std::nullopt;
    ImageLink out{std::move(image->destination), std::nullopt};
    std::size_t bar = image->alt.rfind('|');
    if (bar != std::string_view::npos) out.width = read_embed_width(trim_white(image->alt.substr(bar + 1)));
    return out;
}

std::optional<MediaEmbed> parse_media_embed(std::string_view line) {
    std::string_view t = trim_white(line);
    std::string target;
    if (auto wiki = read_wiki(t)) {
        target = std::string(wiki->target);
    } else if (auto image = read_image(t)) {
        target = std::move(image->destination);
    } else {
        return std::nullopt;
    }
    if (target.empty() || target.find("[[") != std::string::npos) return std::nullopt;
    auto kind = media_kind(before_hash(target));
    if (!kind) return std::nullopt;
    return MediaEmbed{std::move(target), *kind};
}

std::optional<PictureEmbed> parse_embed_line(std::string_view line) {
    if (parse_media_embed(line)) return std::nullopt;
    if (auto wiki = read_wiki(line)) {
        if (!is_image_path(wiki->target) && !has_drawing_extension(wiki->target) &&
            !is_board_embed_path(wiki->target))
            return std::nullopt;
        PictureEmbed out{std::string(wiki->target), std::nullopt};
        if (wiki->option) out.width = read_embed_width(*wiki->option);
        return out;
    }
    auto image = parse_image_link(trim_white(line));
    if (!image) return std::nullopt;
    if (is_pdf_path(before_hash(image->destination))) return std::nullopt;
    return PictureEmbed{std::move(image->destination), image->width};
}

std::optional<PdfEmbed> parse_pdf_embed(std::string_view line) {
    std::string target;
    std::optional<float> width;
    if (auto wiki = read_wiki(line)) {
        target = std::string(wiki->target);
        if (wiki->option) width = read_embed_width(*wiki->option);
    } else if (auto image = parse_image_link(trim_white(line))) {
        target = std::move(image->destination);
        width = image->width;
    } else {
        return std::nullopt;
    }
    std::size_t hash = target.find('#');
    std::string_view path = trim_white(std::string_view(target).substr(0, hash));
    if (!is_pdf_path(path) || path.find("[[") != std::string_view::npos) return std::nullopt;
    PdfEmbed out{std::string(path), width, 1};
    if (hash == std::string::npos) return out;
    std::string_view fragment = std::string_view(target).substr(hash + 1);
    std::size_t pos = 0;
    while (pos <= fragment.size()) {
        std::size_t amp = fragment.find('&', pos);
        std::string_view piece = trim_white(fragment.substr(pos, amp == std::string_view::npos ? std::string_view::npos : amp - pos));
        pos = amp == std::string_view::npos ? fragment.size() + 1 : amp + 1;
        if (piece.size() <= 4 || piece.substr(0, 5) != "page=") continue;
        std::string_view v = trim_white(piece.substr(5));
        if (!v.empty() && v[0] == '+') v.remove_prefix(1);
        std::uint64_t n = 0;
        bool ok = !v.empty();
        for (char c : v) {
            if (!is_ascii_digit(c)) {
                ok = false;
                break;
            }
            n = n * 10 + static_cast<std::uint64_t>(c - '0');
            if (n > std::numeric_limits<std::uint32_t>::max()) {
                ok = false;
                break;
            }
        }
        out.page = ok && n >= 1 ? static_cast<std::uint32_t>(n) : 1;
        break;
    }
    return out;
}

std::optional<NoteEmbed> parse_note_embed(std::string_view line) {
    auto wiki = read_wiki(line);
    if (!wiki) return std::nullopt;
    std::string_view target = wiki->target;
    std::string_view path = target;
    std::optional<std::string> section;
    std::size_t hash = target.find('#');
    if (hash != std::string_view::npos) {
        path = trim_white(target.substr(0, hash));
        std::string_view sec = trim_white(target.substr(hash + 1));
        if (!sec.empty()) {
            if (path.empty()) return std::nullopt;
            section = std::string(sec);
        }
    }
    if (!section && (path.empty() || is_board_embed_path(path))) return std::nullopt;
    if (is_image_path(path) || has_drawing_extension(path) || is_pdf_path(path) ||
        media_kind(path) || path.find("[[") != std::string_view::npos)
        return std::nullopt;
    return NoteEmbed{std::string(path), std::move(section)};
}

std::optional<std::string> video_id(std::string_view url, const VideoHosts& hosts) {
    std::string_view rest;
    if (url.substr(0, 8) == "https://") rest = url.substr(8);
    else if (url.substr(0, 7) == "http://") rest = url.substr(7);
    else return std::nullopt;
    std::size_t slash = rest.find('/');
    std::string host = lower_ascii(rest.substr(0, slash));
    std::string_view path = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    for (std::string_view prefix : {"www.", "m.", "music."}) {
        if (host.rfind(prefix, 0) == 0) {
            host.erase(0, prefix.size());
            break;
        }
    }
    std::string_view id;
    if (host == hosts.short_host) {
        id = path.substr(0, path.find_first_of("#?/"));
    } else if (host == hosts.main_host || host == hosts.privacy_host) {
        std::size_t q = path.find('?');
        std::string_view proper = path.substr(0, q);
        std::string_view query = q == std::string_view::npos ? std::string_view() : path.substr(q + 1);
        std::vector<std::string_view> pieces;
        std::size_t pos = 0;
        while (true) {
            std::size_t s = proper.find('/', pos);
            pieces.push_back(proper.substr(pos, s == std::string_view::npos ? std::string_view::npos : s - pos));
            if (s == std::string_view::npos) break;
            pos = s + 1;
        }
        if (pieces.size() == 1 && pieces[0] == "watch") {
            bool found = false;
            std::size_t p = 0;
            while (p <= query.size()) {
                std::size_t amp = query.find('&', p);
                std::string_view param = query.substr(p, amp == std::string_view::npos ? std::string_view::npos : amp - p);
                if (param.substr(0, 2) == "v=") {
                    id = param.substr(2);
                    found = true;
                    break;
                }
                if (amp == std::string_view::npos) break;
                p = amp + 1;
            }
            if (!found) return std::nullopt;
        } else if (pieces.size() >= 2 &&
                   (pieces[0] == "v" || pieces[0] == "live" || pieces[0] == "embed" || pieces[0] == "shorts")) {
            id = pieces[1];
        } else {
            return std::nullopt;
        }
    } else {
        return std::nullopt;
    }
    id = id.substr(0, id.find('#'));
    if (id.size() != 11) return std::nullopt;
    for (char c : id) {
        if (!(is_ascii_alpha(c) || is_ascii_digit(c) || c == '-' || c == '_')) return std::nullopt;
    }
    return std::string(id);
}

std::optional<VideoLink> parse_video_line(std::string_view line, const VideoHosts& hosts) {
    std::string_view t = trim_white(line);
    std::string_view url;
    std::optional<std::string> title;
    if (!t.empty() && t[0] == '[') {
        std::size_t mid = t.find("](", 1);
        if (mid == std::string_view::npos || t.size() < mid + 3 || t.back() != ')') return std::nullopt;
        url = trim_white(t.substr(mid + 2, t.size() - mid - 3));
        std::string_view ti = trim_white(t.substr(1, mid - 1));
        if (!ti.empty()) title = std::string(ti);
    } else {
        url = t;
        while (!url.empty() && (url.front() == '<' || url.front() == '>')) url.remove_prefix(1);
        while (!url.empty() && (url.back() == '<' || url.back() == '>')) url.remove_suffix(1);
    }
    for (std::size_t i = 0; i < url.size();) {
        if (is_white_space(decode_utf8(url, i))) return std::nullopt;
    }
    auto id = video_id(url, hosts);
    if (!id) return std::nullopt;
    return VideoLink{std::move(*id), std::string(url), std::move(title)};
}

}  // namespace tavrik
