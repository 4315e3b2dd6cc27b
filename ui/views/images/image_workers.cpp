#include "ui/views/images/image_workers.h"

#include <algorithm>

#include "fs/fs.h"
#include "shared/thread_start.h"
#include "ui/views/images/picture_decode.h"

namespace tavrik {

namespace {

// Straight alpha again, for the swatches of a frame that arrived premultiplied.
std::vector<std::uint8_t> straight_copy(const RgbaPixels& p) {
    std::vector<std::uint8_t> out = p.rgba;
    for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
        const unsigned a = out[i + 3];
        if (a == 0 || a == 255) continue;
        for (int c = 0; c < 3; ++c) out[i + c] = static_cast<std::uint8_t>(std::min(255u, (out[i + c] * 255u + a / 2) / a));
    }
    return out;
}

}  // namespace

ResultMessage decode_job(DecodeJob job, KnownSizes& sizes, const std::function<void(double)>& repaint_after) {
    if (std::optional<PictureSize> size = probe_picture_size(*job.fs, job.path)) {
        {
            std::lock_guard guard(sizes.lock);
            if (job.generation > sizes.reset_at) {
                sizes.sizes[job.key] = {static_cast<float>(size->width), static_cast<float>(size->height)};
                ++sizes.changes;
            }
        }
        if (repaint_after) repaint_after(0.0);
    }
    ResultMessage out;
    out.outcome = decode_picture_file(*job.fs, job.path);
    if (out.outcome.kind != DecodedPicture::Kind::Failed && !out.outcome.frames.empty()) {
        out.swatches = out.outcome.first_swatches ? std::move(*out.outcome.first_swatches)
                                                  : extract_swatches(straight_copy(out.outcome.frames.front().image));
    }
    out.fs = std::move(job.fs);
    out.path = std::move(job.path);
    out.key = std::move(job.key);
    out.generation = job.generation;
    return out;
}

void picture_worker_loop(std::shared_ptr<SharedJobs> jobs, std::shared_ptr<KnownSizes> sizes,
                         Sender<ResultMessage> results, std::function<void(double)> repaint_after) {
    while (true) {
        std::optional<DecodeJob> job;
        {
            std::lock_guard guard(jobs->lock);
            Received<DecodeJob> r = jobs->jobs.recv();
            if (!r.has_value()) return;
            job = std::move(r.value);
        }
        ResultMessage out;
        std::string key = job->key;
        const std::uint64_t generation = job->generation;
        // A picture too large for the memory left fails alone; the worker goes on.
        if (std::optional<std::string_view> why =
                run_job(FaultSite::picture_workers, [&] { out = decode_job(std::move(*job), *sizes, repaint_after); })) {
            out = ResultMessage{};
            out.key = std::move(key);
            out.generation = generation;
            out.outcome = DecodedPicture::failed(std::string(couldnt_read_image) + ": " + std::string(*why));
        }
        if (!results.send(std::move(out))) return;
        if (repaint_after) repaint_after(0.0);
    }
}

}  // namespace tavrik
