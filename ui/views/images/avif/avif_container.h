#pragma once
// The HEIF/AVIF container of an AVIF file: the primary and alpha items' coded data and the
// image sequence's tracks with their sample tables. Every box size, count and offset is
// checked against the bytes given; nothing is read outside them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

enum class AvifTrackKind : std::uint8_t { Video, Picture, AuxiliaryVideo, Other };

struct AvifTrackReference {
    std::string type;  // four characters, e.g. "auxl"
    std::vector<std::uint32_t> track_ids;
};

// One sample: its bytes' range in the file and its composition times in media ticks.
struct AvifSample {
    std::uint64_t start = 0, end = 0;
    std::int64_t composition_start = 0, composition_end = 0;
};

struct AvifSampleTable {
    std::uint64_t count = 0;           // samples in the track
    std::vector<AvifSample> samples;   // the first ones, up to the limit asked for
};

struct AvifTrack {
    AvifTrackKind kind = AvifTrackKind::Other;
    std::optional<std::uint32_t> id;
    std::vector<AvifTrackReference> references;
    std::optional<std::uint32_t> timescale;
    // Sample-table boxes as found, read into a table on demand.
    std::string_view stsz, stsc, stco, stts, ctts;
    bool large_offsets = false;  // stco holds 64-bit offsets (co64)
};

struct AvifContainer {
    std::vector<AvifTrack> tracks;
    std::optional<std::string> primary_data;  // coded AV1 of the primary item, when it has any
    bool has_alpha_item = false;
    std::optional<std::string> alpha_data;
    bool premultiplied = false;  // colour values premultiplied by the alpha item's
};

// The whole file read with normal strictness: any box that runs past its parent, a count past
// its box or a reference to bytes outside the file makes it unreadable.
std::optional<AvifContainer> parse_avif_container(std::string_view file);

// The track's samples (the first `keep` of them listed); none when its tables don't agree.
// Byte ranges are not checked against the file here.
std::optional<AvifSampleTable> avif_sample_table(const AvifTrack& track, std::size_t keep);

bool references_track(const AvifTrack& track, std::uint32_t id);

}  // namespace tavrik
