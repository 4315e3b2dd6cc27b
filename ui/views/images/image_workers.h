#pragma once
// The picture decode workers: each takes one job at a time from the shared queue, records the
// header's size in the known sizes, decodes the file and sends the outcome back. A worker ends
// when the queue is closed or nobody receives its results.

#include <functional>
#include <memory>
#include <mutex>

#include "shared/channel.h"
#include "ui/views/images/image_store.h"

namespace tavrik {

struct SharedJobs {
    explicit SharedJobs(Receiver<DecodeJob> r) : jobs(std::move(r)) {}
    std::mutex lock;  // held only while waiting for and taking one job
    Receiver<DecodeJob> jobs;
};

// One job's whole work: its size into `sizes` (with a repaint), the decode, the swatches of the
// first frame.
ResultMessage decode_job(DecodeJob job, KnownSizes& sizes, const std::function<void(double)>& repaint_after);

void picture_worker_loop(std::shared_ptr<SharedJobs> jobs, std::shared_ptr<KnownSizes> sizes,
                         Sender<ResultMessage> results, std::function<void(double)> repaint_after);

}  // namespace tavrik
