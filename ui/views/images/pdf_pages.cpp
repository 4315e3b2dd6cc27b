#include "ui/views/images/pdf_pages.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fs/fs.h"
#include "shared/sip_hash.h"
#include "shared/thread_start.h"

namespace tavrik {

namespace {

constexpr std::uint64_t largest_pdf_file = 536'870'912;
constexpr std::uint32_t largest_drawn_side = 65'535;
constexpr std::size_t documents_kept = 2;

PdfPageState failed_state(std::string_view text) {
    PdfPageState s;
    s.kind = PdfPageState::Kind::Failed;
    s.message = std::string(text);
    return s;
}

struct KnownPage {
    std::uint32_t count = 0;
    float aspect = 0.0f;
};

PdfPageState fallback_answer(PdfPages& pdf, const PdfPageKey& key, const std::optional<KnownPage>& known) {
    PdfPageState s;
    std::optional<std::shared_ptr<const IconTexture>> near = nearest_pdf_texture(pdf.pages, key, pdf.now);
    if (!known) return s;  // Loading
    s.page_count = known->count;
    s.aspect = known->aspect;
    s.kind = near ? PdfPageState::Kind::Ready : PdfPageState::Kind::Pending;
    if (near) s.texture = std::move(*near);
    return s;
}

std::uint64_t abs_diff(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

bool same_time(const std::optional<FsTime>& a, const std::optional<FsTime>& b) { return a == b; }

// One document the helper holds, most recently used first.
struct HeldDocument {
    std::string document;
    std::uint32_t slot = 0;
    std::uint64_t len = 0;
    std::optional<FsTime> modified;
    std::vector<PdfPageSize> sizes;
};

class PdfWorker {
public:
    PdfWorker(Sender<PdfResult> results, PdfWorkerSettings settings)
        : results_(std::move(results)),
          settings_(std::move(settings)),
          helper_(settings_.helper, settings_.job_limit) {}

    bool any_open() const { return !held_.empty(); }
    void drop_all() {
        for (const HeldDocument& d : held_) helper_.close(d.slot);
        held_.clear();
    }

    // False when the UI side is gone.
    bool run_batch(std::vector<PdfJob>& batch) {
        for (std::size_t i = 0; i < batch.size(); ++i) {
            const PdfJob& job = batch[i];
            const bool later = std::any_of(batch.begin() + static_cast<std::ptrdiff_t>(i) + 1, batch.end(), [&](const PdfJob& j) {
                return j.key.doc_hash == job.key.doc_hash && j.key.page == job.key.page;
            });
            PdfResult out;
            out.key = job.key;
            out.generation = job.generation;
            if (later) {
                out.kind = PdfResult::Kind::Skipped;
                if (!results_.send(std::move(out))) return false;
                continue;
            }
            if (!run_job(job, out)) return false;
            if (!results_.send(std::move(out))) return false;
            if (settings_.repaint) settings_.repaint();
        }
        return true;
    }

private:
    bool send_sizes_failure(const PdfJob& job, std::string_view text) {
        PdfResult r;
        r.kind = PdfResult::Kind::Sizes;
        r.document = job.document;
        r.message = std::string(text);
        return results_.send(std::move(r));
    }

    // Fills `out` with the page or its failure; false when the UI side is gone.
    bool run_job(const PdfJob& job, PdfResult& out) {
        out.kind = PdfResult::Kind::Page;
        const HeldDocument* doc = nullptr;
        std::string failure;
        FsResult<FsMeta> meta = job.fs->metadata(job.vault_path);
        if (!meta) {
            failure = std::string(couldnt_read_pdf);
        } else {
            doc = find_usable(job.document, *meta);
            if (!doc) doc = open(job, *meta, failure);
        }
        if (!doc) {
            if (!send_sizes_failure(job, failure)) return false;
            out.message = failure;
            return true;
        }
        if (job.wants_sizes) {
            PdfResult r;
            r.kind = PdfResult::Kind::Sizes;
            r.document = job.document;
            r.sizes = doc->sizes;
            if (!results_.send(std::move(r))) return false;
        }
        if (job.key.page >= doc->sizes.size()) {
            out.message = std::string(no_such_page);
            return true;
        }
        const PdfDrawSize size = pdf_draw_size(doc->sizes[job.key.page], job.key.width, job.max_side);
        auto drawn = helper_.draw(doc->slot, static_cast<std::uint32_t>(job.key.page), size.scale, size.width, size.height);
        if (!drawn) {
            held_.clear();  // the helper is gone, and every document with it
            out.message = std::string(couldnt_draw_page);
        } else if (!*drawn) {
            out.message = std::string(couldnt_draw_page);
        } else {
            out.image = std::move(**drawn);
        }
        return true;
    }

    const HeldDocument* find_usable(const std::string& document, const FsMeta& meta) {
        auto it = std::find_if(held_.begin(), held_.end(), [&](const HeldDocument& d) {
            return std::filesystem::path(d.document) == std::filesystem::path(document);
        });
        if (it == held_.end()) return nullptr;
        HeldDocument d = std::move(*it);
        held_.erase(it);
        if (d.len != meta.len || !same_time(d.modified, meta.modified)) {
            helper_.close(d.slot);
            return nullptr;
        }
        held_.insert(held_.begin(), std::move(d));
        return &held_.front();
    }

    const HeldDocument* open(const PdfJob& job, const FsMeta& meta, std::string& failure) {
        if (meta.len > largest_pdf_file) {
            failure = std::string(pdf_too_large);
            return nullptr;
        }
        FsResult<std::string> bytes = job.fs->read(job.vault_path);
        if (!bytes || bytes->size() > largest_pdf_file) {
            failure = std::string(bytes ? pdf_too_large : couldnt_read_pdf);
            return nullptr;
        }
        while (held_.size() >= documents_kept) {
            helper_.close(held_.back().slot);
            held_.pop_back();
        }
        const std::uint32_t slot = next_slot_++;
        std::optional<HelperOpened> opened = helper_.open(slot, *bytes);
        if (!opened) {
            held_.clear();  // the helper faulted: it is gone, and every document with it
            failure = std::string(couldnt_draw_page);
            return nullptr;
        }
        switch (opened->kind) {
            case HelperOpened::Kind::Ok: break;
            case HelperOpened::Kind::Locked: failure = std::string(pdf_locked); return nullptr;
            case HelperOpened::Kind::Unreadable: failure = std::string(couldnt_read_pdf); return nullptr;
            case HelperOpened::Kind::NoPages: failure = std::string(pdf_no_pages); return nullptr;
        }
        // The one in use stays; the new one goes in front of it.
        while (held_.size() > 1) {
            helper_.close(held_.back().slot);
            held_.pop_back();
        }
        held_.insert(held_.begin(), HeldDocument{job.document, slot, meta.len, meta.modified, std::move(opened->sizes)});
        return &held_.front();
    }

    Sender<PdfResult> results_;
    PdfWorkerSettings settings_;
    PdfHelper helper_;
    std::vector<HeldDocument> held_;
    std::uint32_t next_slot_ = 1;
};

}  // namespace

std::size_t PdfPageKeyHash::operator()(const PdfPageKey& k) const {
    SipHasher13 h(0, 0);
    h.u64(k.doc_hash);
    h.u64(k.page);
    h.u64(k.width);
    return static_cast<std::size_t>(h.finish());
}

std::uint64_t pdf_document_hash(std::string_view document) {
    SipHasher13 h(0, 0);
    h.bytes(document);
    return h.finish();
}

std::uint32_t pdf_width_bucket_of(float width, std::uint32_t max_side) {
    constexpr std::uint32_t top = std::numeric_limits<std::uint32_t>::max();
    double w = std::isnan(width) ? 1.0 : std::max(static_cast<double>(width), 1.0);
    w = std::ceil(w);
    const std::uint64_t whole = w >= static_cast<double>(top) ? top : static_cast<std::uint64_t>(w);
    const std::uint64_t rounded = (whole + pdf_width_bucket - 1) / pdf_width_bucket * pdf_width_bucket;
    const std::uint32_t bucket = rounded > top ? top : static_cast<std::uint32_t>(rounded);
    const std::uint32_t out = std::min(bucket, max_side);
    return out == 0 ? 1 : out;
}

PdfDrawSize pdf_draw_size(PdfPageSize page, std::uint32_t bucket, std::uint32_t max_side) {
    double scale = std::numeric_limits<double>::infinity();
    for (double c : {double(bucket) / page.width, double(max_side) / page.width, double(max_side) / page.height})
        if (!std::isnan(c)) scale = std::min(scale, c);
    const std::uint32_t limit = std::min(max_side, largest_drawn_side);
    auto side = [&](float points) {
        const double v = std::floor(double(points) * scale);
        if (!(v >= 1.0)) return std::uint32_t{1};
        return v >= double(limit) ? std::max(limit, std::uint32_t{1}) : static_cast<std::uint32_t>(v);
    };
    return {scale, side(page.width), side(page.height)};
}

PdfPages::PdfPages() {
    auto [out, in] = make_channel<PdfResult>();
    results_out = std::move(out);
    results_in = std::move(in);
}

PdfPages::~PdfPages() {
    // The worker ends after its current job, which the helper's time limit bounds.
    jobs_out.reset();
    if (worker.joinable()) worker.join();
}

void reset_pdf_pages(PdfPages& pdf) {
    // The old worker may be inside a long job: it is let go, and a new results channel makes
    // its later sends fail (so it ends) instead of reaching the new vault's pages.
    pdf.jobs_out.reset();
    if (pdf.worker.joinable()) pdf.worker.detach();
    auto [out, in] = make_channel<PdfResult>();
    pdf.results_out = std::move(out);
    pdf.results_in = std::move(in);
    pdf.documents.clear();
    pdf.pages.clear();
}

PdfPageState request_pdf_page(PdfPages& pdf, std::string_view document, const PdfSourceResolver& resolve,
                              std::uint64_t page, float width) {
    std::optional<KnownPage> known;
    const std::string doc(document);
    auto d = pdf.documents.find(doc);
    if (d != pdf.documents.end()) {
        if (d->second.kind == PdfDocState::Kind::Failed) return failed_state(d->second.message);
        if (d->second.kind == PdfDocState::Kind::Ready) {
            const std::size_t n = d->second.sizes.size();
            page = n == 0 ? 0 : std::min<std::uint64_t>(page, n - 1);
            if (n > 0) {
                const PdfPageSize s = d->second.sizes[page];
                known = KnownPage{static_cast<std::uint32_t>(std::min<std::size_t>(n, UINT32_MAX)), s.height / s.width};
            }
        }
    }
    const PdfPageKey key{pdf_document_hash(document), page, pdf_width_bucket_of(width, pdf.max_side)};
    if (auto p = pdf.pages.find(key); p != pdf.pages.end()) {
        switch (p->second.kind) {
            case PdfPageEntry::Kind::Ready: {
                p->second.last_used = pdf.now;
                if (!known) return {};
                PdfPageState s;
                s.kind = PdfPageState::Kind::Ready;
                s.texture = p->second.texture;
                s.page_count = known->count;
                s.aspect = known->aspect;
                return s;
            }
            case PdfPageEntry::Kind::Failed: return failed_state(p->second.message);
            case PdfPageEntry::Kind::Pending: return fallback_answer(pdf, key, known);
        }
    }
    std::optional<std::pair<std::shared_ptr<Fs>, std::string>> source = resolve ? resolve() : std::nullopt;
    if (!source) return failed_state(couldnt_read_pdf);
    PdfPageEntry pending;
    pending.generation = ++pdf.next_generation;
    pdf.pages[key] = pending;
    if (d == pdf.documents.end()) pdf.documents.emplace(doc, PdfDocState{});
    PdfJob job{std::move(source->first), std::move(source->second), doc, key, pending.generation, pdf.max_side,
               !known.has_value()};
    if (!pdf.jobs_out) {
        auto [out, in] = make_channel<PdfJob>();
        std::optional<std::thread> worker =
            try_start_thread(FaultSite::pdf_worker, [in = std::move(in), results = pdf.results_out,
                                                     settings = pdf.settings]() mutable {
                pdf_worker_loop(std::move(in), std::move(results), std::move(settings));
            });
        if (!worker) {
            // The page says so on the next frame; the next page asked for tries again.
            pdf_job_stopped(pdf.results_out, job, job_had_no_thread);
            return fallback_answer(pdf, key, known);
        }
        pdf.jobs_out = std::move(out);
        pdf.worker = std::move(*worker);
    }
    pdf.jobs_out->send(std::move(job));
    return fallback_answer(pdf, key, known);
}

std::optional<std::shared_ptr<const IconTexture>> nearest_pdf_texture(PdfPageMap& pages, const PdfPageKey& key,
                                                                      double now) {
    PdfPageEntry* best = nullptr;
    std::pair<std::uint64_t, std::uint64_t> best_distance{};
    for (auto& [k, e] : pages) {
        if (e.kind != PdfPageEntry::Kind::Ready || k.doc_hash != key.doc_hash) continue;
        const std::pair<std::uint64_t, std::uint64_t> distance{abs_diff(k.page, key.page), abs_diff(k.width, key.width)};
        if (!best || distance < best_distance) {
            best = &e;
            best_distance = distance;
        }
    }
    if (!best) return std::nullopt;
    best->last_used = now;
    return best->texture;
}

void evict_pdf_textures(PdfPageMap& pages, std::uint64_t budget, double now, double protection) {
    std::uint64_t total = 0;
    std::vector<std::pair<double, PdfPageKey>> candidates;
    for (const auto& [k, e] : pages) {
        if (e.kind != PdfPageEntry::Kind::Ready) continue;
        total += e.bytes;
        if (now - e.last_used > protection) candidates.emplace_back(e.last_used, k);
    }
    if (total <= budget) return;
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return std::strong_order(a.first, b.first) < 0; });
    for (const auto& [used, k] : candidates) {
        if (total <= budget) break;
        auto it = pages.find(k);
        total -= it->second.bytes;
        pages.erase(it);
    }
}

bool poll_pdf_results(PdfPages& pdf, double now) {
    pdf.now = now;
    bool stored = false;
    bool sized = false;
    while (true) {
        Received<PdfResult> r = pdf.results_in.try_recv();
        if (!r.has_value()) break;
        PdfResult& res = *r.value;
        if (res.kind == PdfResult::Kind::Sizes) {
            auto d = pdf.documents.find(res.document);
            if (d == pdf.documents.end()) continue;
            PdfDocState state;
            if (res.sizes) {
                state.kind = PdfDocState::Kind::Ready;
                state.sizes = std::move(*res.sizes);
            } else {
                state.kind = PdfDocState::Kind::Failed;
                state.message = std::move(res.message);
            }
            d->second = std::move(state);
            sized = true;
            continue;
        }
        auto p = pdf.pages.find(res.key);
        if (p == pdf.pages.end() || p->second.kind != PdfPageEntry::Kind::Pending || p->second.generation != res.generation)
            continue;
        if (res.kind == PdfResult::Kind::Skipped) {
            pdf.pages.erase(p);
            sized = true;  // asked again at the next layout
            continue;
        }
        PdfPageEntry e;
        if (res.image) {
            e.kind = PdfPageEntry::Kind::Ready;
            e.texture = make_icon_texture("pdf#" + std::to_string(res.key.doc_hash) + "#" + std::to_string(res.key.page) +
                                              "#" + std::to_string(res.key.width),
                                          *res.image);
            e.bytes = std::uint64_t{res.image->width} * res.image->height * 4;
            e.last_used = now;
        } else {
            e.kind = PdfPageEntry::Kind::Failed;
            e.message = std::move(res.message);
        }
        p->second = std::move(e);
        stored = true;
    }
    if (!stored) return sized;
    std::erase_if(pdf.pages, [&](const auto& kv) {
        return kv.second.kind == PdfPageEntry::Kind::Ready && now - kv.second.last_used > pdf_texture_lifetime;
    });
    evict_pdf_textures(pdf.pages, pdf_texture_budget, now, pdf_texture_protection);
    return true;
}

void forget_pdf_failures(PdfPages& pdf) {
    std::erase_if(pdf.documents, [](const auto& kv) { return kv.second.kind == PdfDocState::Kind::Failed; });
    std::vector<std::uint64_t> kept;
    for (const auto& [doc, state] : pdf.documents) kept.push_back(pdf_document_hash(doc));
    std::erase_if(pdf.pages, [&](const auto& kv) {
        return kv.second.kind == PdfPageEntry::Kind::Failed ||
               std::find(kept.begin(), kept.end(), kv.first.doc_hash) == kept.end();
    });
}

void pdf_job_stopped(const Sender<PdfResult>& results, const PdfJob& job, std::string_view why) {
    PdfResult failed;
    failed.kind = PdfResult::Kind::Page;
    failed.document = job.document;
    failed.key = job.key;
    failed.generation = job.generation;
    failed.message = std::string(couldnt_read_pdf) + ": " + std::string(why);
    if (results.send(std::move(failed)) && job.wants_sizes) {
        PdfResult sizes;
        sizes.kind = PdfResult::Kind::Sizes;
        sizes.document = job.document;
        sizes.message = std::string(couldnt_read_pdf) + ": " + std::string(why);
        (void)results.send(std::move(sizes));
    }
}

void pdf_worker_loop(Receiver<PdfJob> jobs, Sender<PdfResult> results, PdfWorkerSettings settings) {
    const std::chrono::milliseconds idle = settings.idle_close;
    const Sender<PdfResult> told = results;
    PdfWorker worker(std::move(results), std::move(settings));
    std::optional<PdfJob> first;
    while (true) {
        if (!first) {
            Received<PdfJob> r = jobs.recv();
            if (!r.has_value()) return;
            first = std::move(*r.value);
        }
        std::vector<PdfJob> batch;
        batch.push_back(std::move(*first));
        first.reset();
        while (true) {
            Received<PdfJob> more = jobs.try_recv();
            if (!more.has_value()) break;
            batch.push_back(std::move(*more.value));
        }
        std::vector<PdfJob> asked;
        for (const PdfJob& j : batch) asked.push_back(PdfJob{nullptr, {}, j.document, j.key, j.generation, 0, false});
        bool go_on = true;
        // A page too large for the memory left fails alone; the worker lets go of its
        // documents and goes on.
        if (std::optional<std::string_view> why =
                run_job(FaultSite::pdf_worker, [&] { go_on = worker.run_batch(batch); })) {
            batch.clear();
            worker.drop_all();
            for (const PdfJob& j : asked) pdf_job_stopped(told, j, *why);
            continue;
        }
        if (!go_on) return;
        if (!worker.any_open()) continue;
        Received<PdfJob> next = jobs.recv_for(idle);
        if (next.has_value()) {
            first = std::move(*next.value);
        } else if (next.disconnected()) {
            return;
        } else {
            worker.drop_all();
        }
    }
}

}  // namespace tavrik
