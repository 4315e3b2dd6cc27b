#pragma once
// The update feed's records: the channel list (Published) and a channel's build list
// (Manifest) with one Asset a target, read strictly (shared/record_read.h).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.h"

namespace tavrik {

struct FeedArchive {
    std::string url;
    std::string sha256;
    std::uint64_t size = 0;
    friend bool operator==(const FeedArchive&, const FeedArchive&) = default;
};

struct FeedProgram {
    std::string path;
    std::string sha256;
    std::uint64_t size = 0;
    friend bool operator==(const FeedProgram&, const FeedProgram&) = default;
};

struct FeedAsset {
    std::string url;
    std::string sha256;
    std::uint64_t size = 0;
    std::optional<FeedProgram> program;
    std::optional<FeedArchive> tar;
    friend bool operator==(const FeedAsset&, const FeedAsset&) = default;
};

struct Manifest {
    std::string version;
    std::string channel;
    std::string published;
    std::string notes;
    std::map<std::string, FeedAsset> assets;
    friend bool operator==(const Manifest&, const Manifest&) = default;
};

struct Published {
    std::vector<std::string> channels;
    std::vector<std::string> order;
    std::map<std::string, std::string> versions;
};

// The document's bytes as one record; the reader's account of the first fault.
Result<Manifest> read_manifest(std::string_view document);
Result<Published> read_published(std::string_view document);

}  // namespace tavrik
