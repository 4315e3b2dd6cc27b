#pragma once
// Whether a note's link mentions a text (a file's link key): the link's target percent-decoded
// and lower-cased holds the text. A rename asks it of every note's links, so each note also
// keeps a digest of its links' three- and four-byte pieces, which turns most notes away unread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// The link percent-decoded and lower-cased.
std::string decoded_lower_link(std::string_view link);
// decoded_lower_link(link) holds needle; a plain ASCII link is searched in place.
bool link_mentions(std::string_view link, std::string_view needle);

// A bit for each three-byte piece of the lowered links (hashed into the first 128) and for each
// four-byte piece (into the last 128). Links to notes named alike ("Note 123456") share most of
// their three-byte pieces: the four-byte ones turn away about ten times as many notes.
struct LinkDigest {
    std::uint64_t bits[4] = {0, 0, 0, 0};

    friend bool operator==(const LinkDigest&, const LinkDigest&) = default;
};

LinkDigest link_digest(const std::vector<std::string>& links);
// The bits a note's digest has whenever one of its links mentions needle; none for a needle
// shorter than three bytes.
LinkDigest needle_digest(std::string_view needle);
inline bool digest_may_mention(const LinkDigest& note, const LinkDigest& needle) {
    std::uint64_t missing = 0;
    for (std::size_t i = 0; i < 4; ++i) missing |= needle.bits[i] & ~note.bits[i];
    return missing == 0;
}

}  // namespace tavrik
