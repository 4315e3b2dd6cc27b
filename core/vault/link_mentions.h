#pragma once
// Whether a note's link mentions a text (a file's link key): the link's target percent-decoded
// and lower-cased holds the text. A rename asks it of every note's links, so each note also
// keeps a digest of its links' three-byte pieces, which turns most notes away unread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik {

// The link percent-decoded and lower-cased.
std::string decoded_lower_link(std::string_view link);
// decoded_lower_link(link) holds needle; a plain ASCII link is searched in place.
bool link_mentions(std::string_view link, std::string_view needle);

// A bit for each three-byte piece of the lowered links (hashed into 128).
struct LinkDigest {
    std::uint64_t bits[2] = {0, 0};

    friend bool operator==(const LinkDigest&, const LinkDigest&) = default;
};

LinkDigest link_digest(const std::vector<std::string>& links);
// The bits a note's digest has whenever one of its links mentions needle; none for a needle
// shorter than three bytes.
LinkDigest needle_digest(std::string_view needle);
inline bool digest_may_mention(const LinkDigest& note, const LinkDigest& needle) {
    return (note.bits[0] & needle.bits[0]) == needle.bits[0] && (note.bits[1] & needle.bits[1]) == needle.bits[1];
}

}  // namespace tavrik
