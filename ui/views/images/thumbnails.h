#pragma once
// Video thumbnails: the one kind of remote picture the store takes. The picture fetcher the
// application gives downloads it; the bytes go into an in-memory file system and are decoded
// by the ordinary decode workers, with their limits and failure texts.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/markdown/embeds.h"
#include "shared/channel.h"
#include "shared/result.h"

namespace tavrik {

struct DecodeJob;
struct ResultMessage;

// Downloads one picture address: its bytes, or an error text.
class PictureFetcher {
public:
    virtual ~PictureFetcher() = default;
    virtual Result<std::string> fetch(std::string_view url) = 0;
};

// "https://" followed by exactly one of the thumbnail hosts, then "/" or the end.
bool is_video_thumbnail_url(std::string_view source, const VideoHosts& hosts = video_hosts());
// The thumbnail picture of a video by its checked id.
std::string video_thumbnail_url(std::string_view video_id, const VideoHosts& hosts = video_hosts());

struct ThumbnailFetch {
    std::string url;
    std::string key;
    std::uint64_t generation = 0;
    std::shared_ptr<PictureFetcher> fetcher;
    Sender<DecodeJob> jobs;
    Sender<ResultMessage> results;
    std::function<void(double)> repaint_after;
};

// Fetches, then queues the decode job, or sends "Couldn't read image" for the key.
void fetch_thumbnail_job(ThumbnailFetch job);

}  // namespace tavrik
