#include "ui/views/images/thumbnails.h"

#include "fs/mem_fs.h"
#include "fs/vault_path.h"
#include "shared/thread_start.h"
#include "ui/views/images/image_store.h"

namespace tavrik {

namespace {

constexpr std::string_view https_prefix = "https://";

}  // namespace

bool is_video_thumbnail_url(std::string_view source, const VideoHosts& hosts) {
    if (source.size() < https_prefix.size() || source.substr(0, https_prefix.size()) != https_prefix) return false;
    std::string_view rest = source.substr(https_prefix.size());
    const std::string_view host = rest.substr(0, rest.find('/'));
    return host == hosts.thumbnail_host || host == hosts.thumbnail_alt_host;
}

std::string video_thumbnail_url(std::string_view video_id, const VideoHosts& hosts) {
    return std::string(https_prefix) + hosts.thumbnail_host + "/vi/" + std::string(video_id) + "/hqdefault.jpg";
}

namespace {

void fetch_thumbnail(ThumbnailFetch& job) {
    auto fs = std::make_shared<MemFs>("/in-memory");
    std::optional<std::string> path = normalize_vault_path("picture.jpg");
    if (!path) return;
    bool stored = false;
    if (job.fetcher) {
        Result<std::string> got = job.fetcher->fetch(job.url);
        stored = got.ok() && !got.value().empty() && fs->write(*path, got.value()).ok();
    }
    if (stored) {
        (void)job.jobs.send(DecodeJob{std::move(fs), *path, job.key, job.generation});
        return;
    }
    ResultMessage failed;
    failed.key = job.key;
    failed.generation = job.generation;
    failed.outcome = DecodedPicture::failed(couldnt_read_image);
    if (job.results.send(std::move(failed)) && job.repaint_after) job.repaint_after(0.0);
}

}  // namespace

void fetch_thumbnail_job(ThumbnailFetch job) {
    std::optional<std::string_view> why = run_job(FaultSite::picture_fetch, [&] { fetch_thumbnail(job); });
    if (!why) return;
    ResultMessage failed;
    failed.key = job.key;
    failed.generation = job.generation;
    failed.outcome = DecodedPicture::failed(std::string(couldnt_read_image) + ": " + std::string(*why));
    if (job.results.send(std::move(failed)) && job.repaint_after) job.repaint_after(0.0);
}

}  // namespace tavrik
