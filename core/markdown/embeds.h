#pragma once
// Lines that hold nothing but an embed: pictures, drawings and boards, PDF pages, audio and
// video, other notes, and videos from the video-sharing site.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/markdown/file_kinds.h"

namespace tavrik {

struct ImageLink {
    std::string destination;
    std::optional<float> width;
    friend bool operator==(const ImageLink&, const ImageLink&) = default;
};

struct PictureEmbed {
    std::string path;
    std::optional<float> width;
    friend bool operator==(const PictureEmbed&, const PictureEmbed&) = default;
};

struct PdfEmbed {
    std::string path;
    std::optional<float> width;
    std::uint32_t page = 1;
    friend bool operator==(const PdfEmbed&, const PdfEmbed&) = default;
};

struct NoteEmbed {
    std::string path;
    std::optional<std::string> section;
    friend bool operator==(const NoteEmbed&, const NoteEmbed&) = default;
};

struct MediaEmbed {
    std::string path;
    MediaKind kind = MediaKind::Audio;
    friend bool operator==(const MediaEmbed&, const MediaEmbed&) = default;
};

struct VideoLink {
    std::string id;
    std::string url;
    std::optional<std::string> title;
    friend bool operator==(const VideoLink&, const VideoLink&) = default;
};

// Host names of the video-sharing site: short-link, main and privacy-enhanced hosts.
struct VideoHosts {
    std::string short_host = "youtu.be";
    std::string main_host = "youtube.com";
    std::string privacy_host = "youtube-nocookie.com";
    // Where its videos' thumbnail pictures are fetched from.
    std::string thumbnail_host = "i.ytimg.com";
    std::string thumbnail_alt_host = "img.youtube.com";
};

const VideoHosts& video_hosts();

std::optional<ImageLink> parse_image_link(std::string_view trimmed_line);
std::optional<PictureEmbed> parse_embed_line(std::string_view line);
// The same reader under the name some callers still use.
inline std::optional<PictureEmbed> parse_picture_embed(std::string_view line) { return parse_embed_line(line); }
std::optional<PdfEmbed> parse_pdf_embed(std::string_view line);
std::optional<NoteEmbed> parse_note_embed(std::string_view line);
std::optional<MediaEmbed> parse_media_embed(std::string_view line);
std::optional<VideoLink> parse_video_line(std::string_view line, const VideoHosts& hosts = video_hosts());
std::optional<std::string> video_id(std::string_view url, const VideoHosts& hosts = video_hosts());

}  // namespace tavrik
