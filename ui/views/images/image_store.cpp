#include "ui/views/images/image_store.h"

#include <pthread.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <system_error>

#include "core/markdown/links.h"
#include "fs/disk_fs.h"
#include "fs/fs.h"
#include "fs/vault_path.h"
#include "shared/sip_hash.h"
#include "shared/thread_start.h"
#include "ui/views/images/image_workers.h"
#include "ui/views/images/picture_animation.h"

namespace tavrik {

namespace {

constexpr std::size_t resolution_cache_limit = 4096;
constexpr double not_found_believed = 5.0;
constexpr double failure_check_interval = 1.0;

bool is_remote_source(std::string_view s) {
    return (s.size() >= 7 && s.substr(0, 7) == "http://") || (s.size() >= 8 && s.substr(0, 8) == "https://");
}

std::uint64_t resolution_hash(std::string_view source, const std::optional<std::filesystem::path>& base,
                              PictureScope scope) {
    SipHasher13 h(0, 0);
    h.u8(static_cast<std::uint8_t>((base ? 1 : 0) | (scope == PictureScope::own ? 2 : 0)));
    if (base) {
        const std::string folder = base->string();
        h.u64(folder.size());
        h.bytes(folder);
    }
    h.bytes(source);
    return h.finish();
}

// Told as the picture's own failure on the next frame.
void send_stopped(const Sender<ResultMessage>& results, std::string key, std::uint64_t generation, std::string_view why) {
    ResultMessage failed;
    failed.key = std::move(key);
    failed.generation = generation;
    failed.outcome = DecodedPicture::failed(std::string(couldnt_read_image) + ": " + std::string(why));
    (void)results.send(std::move(failed));
}

PictureLook failed_look(std::string_view text) {
    PictureLook look;
    look.kind = PictureLook::Kind::Failed;
    look.message = std::string(text);
    return look;
}

double retry_wait(std::uint32_t attempts) { return std::ldexp(1.0, static_cast<int>(std::min<std::uint32_t>(attempts, 6))); }

// A picture still on its way keeps its place, or says why its download failed, asked again in
// half a second; nothing is stored.
PictureLook placeholder_or_not_found(ImageStore& store, std::string_view source) {
    if (!store.fs || !store.size_elsewhere) return failed_look(image_not_found);
    const std::string path = percent_decode(source);
    const std::optional<PictureDims> size = store.size_elsewhere(*store.fs, path);
    if (!size) return failed_look(image_not_found);
    if (store.repaint_after) store.repaint_after(0.5);
    if (store.failed_elsewhere) {
        if (std::optional<std::string> why = store.failed_elsewhere(*store.fs, path)) return failed_look(*why);
    }
    PictureLook look;
    look.kind = PictureLook::Kind::Sized;
    look.width = size->width;
    look.height = size->height;
    return look;
}

bool vault_on_disk(const ImageStore& store) { return !store.fs || store.fs->is_on_disk(); }

struct Resolved {
    std::optional<std::string> path;
    bool outside = false;
};

// Whether a candidate of a note's source is a file beneath the root: judged by its components
// (".." taken away first), then asked of the vault's file system, which follows links only
// while they stay beneath the root. Sets `outside` for a candidate that lies or leads out.
bool note_picture_file(const ImageStore& store, const std::filesystem::path& root, const std::filesystem::path& path,
                       bool& outside) {
    const std::filesystem::path plain = path.lexically_normal();
    if (!vault_path_of(root, plain)) {
        outside = true;
        return false;
    }
    std::optional<std::string> inside = store.fs ? vault_path_of(store.fs->root(), plain) : std::nullopt;
    std::shared_ptr<Fs> fs = store.fs;
    if (!inside) {
        fs = std::make_shared<DiskFs>(root);
        inside = vault_path_of(root, plain);
    }
    FsResult<FsMeta> meta = fs->metadata(*inside);
    if (!meta && meta.kind() == FsErrorKind::permission_denied) outside = true;
    return meta && !meta->is_dir;
}

Resolved resolve_uncached(ImageStore& store, std::string_view source, const std::optional<std::filesystem::path>& base,
                          const std::optional<std::filesystem::path>& vault_root, PictureScope scope) {
    const std::filesystem::path d(percent_decode(source));
    if (d.empty()) return {};
    if (scope == PictureScope::note) {
        // Found beneath the vault root, or beneath the note's folder when no vault is open.
        const std::optional<std::filesystem::path> root = vault_root ? vault_root : base;
        if (!root) return {};
        bool outside = false;
        if (d.is_absolute()) {
            if (note_picture_file(store, *root, d, outside)) return {d.lexically_normal().string(), false};
        } else {
            if (base) {
                const std::filesystem::path joined = (*base / d).lexically_normal();
                if (note_picture_file(store, *root, joined, outside)) return {joined.string(), false};
            }
            if (vault_root) {
                const std::filesystem::path joined = (*vault_root / d).lexically_normal();
                if (note_picture_file(store, *root, joined, outside)) return {joined.string(), false};
            }
        }
        const std::filesystem::path name = d.filename();
        if (!vault_root || name.empty() || name == "." || name == "..") return {std::nullopt, outside};
        if (!store.name_index)
            store.name_index = store.fs ? file_name_index(*store.fs) : folder_file_name_index(*vault_root);
        auto hit = store.name_index->find(name.string());
        if (hit == store.name_index->end()) return {std::nullopt, outside};
        // The index names links too; one that leads out is refused like any other way out.
        if (!note_picture_file(store, *root, hit->second, outside)) return {std::nullopt, outside};
        return {hit->second.lexically_normal().string(), false};
    }
    if (d.is_absolute()) {
        if (is_picture_file(store, d)) return {d.string(), false};
        return {};
    }
    if (base) {
        std::filesystem::path joined = *base / d;
        if (is_picture_file(store, joined)) return {joined.string(), false};
    }
    if (!vault_root) return {};
    std::filesystem::path joined = *vault_root / d;
    if (is_picture_file(store, joined)) return {joined.string(), false};
    const std::filesystem::path name = d.filename();
    if (name.empty() || name == "." || name == "..") return {};
    if (!store.name_index)
        store.name_index = store.fs ? file_name_index(*store.fs) : folder_file_name_index(*vault_root);
    auto hit = store.name_index->find(name.string());
    if (hit == store.name_index->end()) return {};
    return {hit->second.string(), false};
}

bool plays(const ImageStore& store, const std::string& key, bool play) {
    return store.animate == AnimateMode::Always ||
           (store.animate == AnimateMode::Hover && (play || store.hovered_last_frame.contains(key)));
}

// Ready: the frame the animation clock has reached.
PictureLook choose_frame(const ImageStore& store, const std::string& key, const PictureEntry& e, bool play) {
    PictureLook look;
    look.kind = PictureLook::Kind::Ready;
    std::size_t shown = 0;
    const bool animates = plays(store, key, play);
    if (e.stream && animates && !e.delays.empty()) {
        look.animated = true;
        // Due and nothing in the stream yet: look again soon.
        look.wait = store.animation_clock < e.next_frame_at ? e.next_frame_at - store.animation_clock : 0.05;
    }
    const std::size_t n = e.delays.size();
    double sum = 0.0;
    for (double d : e.delays) sum += d;
    if (animates && n >= 2 && sum > 0.0) {
        double t = std::fmod(store.animation_clock, sum);
        if (t < 0) t += std::abs(sum);
        look.animated = true;
        shown = n - 1;
        look.wait = 0.01;
        for (std::size_t i = 0; i < n; ++i) {
            if (t < e.delays[i]) {
                shown = i;
                look.wait = e.delays[i] - t;
                break;
            }
            t -= e.delays[i];
        }
    }
    if (shown < e.textures.size()) look.texture = e.textures[shown];
    if (shown < e.sizes.size()) {
        look.width = e.sizes[shown].width;
        look.height = e.sizes[shown].height;
    }
    return look;
}

std::optional<FileStamp> stamp_of_key(const std::string& key) { return file_stamp_of(std::filesystem::path(key)); }

void take_result(ImageStore& store, ResultMessage result, double now, std::size_t& stored_ready) {
    auto it = store.pictures.find(result.key);
    if (it == store.pictures.end() || it->second.kind != PictureEntry::Kind::Loading ||
        it->second.generation != result.generation)
        return;
    const std::uint32_t attempts = it->second.attempts;
    PictureEntry entry;
    if (result.outcome.kind == DecodedPicture::Kind::Failed || result.outcome.frames.empty()) {
        entry.kind = PictureEntry::Kind::Failed;
        entry.message = result.outcome.frames.empty() && result.outcome.kind != DecodedPicture::Kind::Failed
                            ? std::string(unsupported_image)
                            : result.outcome.message;
        entry.failed_at = entry.last_check = now;
        entry.attempts = attempts + 1;
        entry.stamp = stamp_of_key(result.key);
    } else {
        entry.kind = PictureEntry::Kind::Ready;
        if (result.outcome.kind == DecodedPicture::Kind::Streamed && result.fs) {
            std::pair<FrameSender, FrameReceiver> channel = make_frame_channel();
            entry.stream = std::make_shared<FrameReceiver>(std::move(channel.second));
            entry.next_frame_at = store.animation_clock + result.outcome.frames.front().delay;
            // The thread owns its file system, path and sending end; it ends at the first send
            // after the entry (the receiving end) is dropped.
            // With no thread or memory for it the picture stays on its first frame.
            const bool streaming = try_start_detached(
                FaultSite::picture_stream, [fs = result.fs, path = result.path, format = result.outcome.format,
                                            out = std::move(channel.first)]() mutable {
                    (void)run_job(FaultSite::picture_stream,
                                  [&] { frame_stream_thread(std::move(fs), std::move(path), format, std::move(out)); });
                });
            if (!streaming) entry.stream.reset();
            result.outcome.frames.resize(1);
        }
        for (std::size_t i = 0; i < result.outcome.frames.size(); ++i) {
            const PictureFrame& f = result.outcome.frames[i];
            entry.cost += std::uint64_t{f.image.width} * f.image.height * 4;
            entry.textures.push_back(make_icon_texture(result.key + "#" + std::to_string(i), f.image));
            if (result.outcome.shown)
                entry.sizes.push_back({result.outcome.shown->width, result.outcome.shown->height});
            else
                entry.sizes.push_back({static_cast<float>(f.image.width), static_cast<float>(f.image.height)});
            entry.delays.push_back(f.delay);
        }
        entry.swatches = std::move(result.swatches);
        entry.last_used = now;
        entry.attempts = attempts;
        entry.stamp = stamp_of_key(result.key);
        ++store.revision;
        ++stored_ready;
    }
    it->second = std::move(entry);
}

// Each streamed animation whose shown frame has had its time takes the next one waiting in its
// stream; a stream that ended leaves its last frame on screen, still.
void take_streamed_frames(ImageStore& store) {
    for (auto& [key, e] : store.pictures) {
        if (!e.stream || e.delays.empty() || e.textures.empty()) continue;
        if (!plays(store, key, false) || store.animation_clock < e.next_frame_at) continue;
        std::optional<PictureFrame> next = e.stream->try_recv();
        if (!next) {
            if (e.stream->over()) {
                e.stream.reset();
                e.delays.front() = 0.0;
            }
            continue;
        }
        ++e.frames_taken;
        e.textures.front() = make_icon_texture(key + "#" + std::to_string(e.frames_taken), next->image);
        e.sizes.front() = {static_cast<float>(next->image.width), static_cast<float>(next->image.height)};
        e.delays.front() = next->delay;
        e.cost = std::uint64_t{next->image.width} * next->image.height * 4;
        // A frame a little late keeps the cadence; one far behind starts it again from now.
        const double base = store.animation_clock > e.next_frame_at + 0.25 ? store.animation_clock : e.next_frame_at;
        e.next_frame_at = base + next->delay;
    }
}

}  // namespace

ImageStore::ImageStore() {
    auto [out, in] = make_channel<ResultMessage>();
    results_out = std::move(out);
    results_in = std::move(in);
}

ImageStore::~ImageStore() {
    // Closing the queue ends every worker once it finishes its job.
    jobs_out.reset();
    results_in = Receiver<ResultMessage>();
    for (std::thread& t : workers)
        if (t.joinable()) t.join();
}

std::optional<FileStamp> file_stamp_of(const std::filesystem::path& path) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec) return std::nullopt;
    const auto since = std::chrono::file_clock::to_sys(time).time_since_epoch();
    if (since.count() < 0) return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count()),
                     static_cast<std::uint64_t>(size)};
}

bool is_picture_file(const ImageStore& store, const std::filesystem::path& path) {
    if (store.fs) {
        if (std::optional<std::string> inside = vault_path_of(store.fs->root(), path)) {
            FsResult<FsMeta> meta = store.fs->metadata(*inside);
            return meta && !meta->is_dir;
        }
    }
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    return !ec && std::filesystem::exists(st) && !std::filesystem::is_directory(st);
}

std::optional<std::pair<std::shared_ptr<Fs>, std::string>> picture_file_source(const ImageStore& store,
                                                                                 const std::filesystem::path& path) {
    if (store.fs)
        if (std::optional<std::string> inside = vault_path_of(store.fs->root(), path)) return std::pair(store.fs, *inside);
    const std::filesystem::path name = path.filename();
    if (!path.has_parent_path() || name.empty() || name == "." || name == "..") return std::nullopt;
    std::optional<std::string> vault_name = normalize_vault_path(name.string());
    if (!vault_name) return std::nullopt;
    return std::pair(std::shared_ptr<Fs>(std::make_shared<DiskFs>(path.parent_path())), *vault_name);
}

std::optional<std::string> picture_path(ImageStore& store, std::string_view source,
                                                const std::optional<std::filesystem::path>& base,
                                                const std::optional<std::filesystem::path>& vault_root,
                                                PictureScope scope) {
    const std::uint64_t h = resolution_hash(source, base, scope);
    if (auto it = store.resolutions.find(h); it != store.resolutions.end()) {
        if (it->second.path) return it->second.path;
        if (store.now - it->second.at < not_found_believed) return std::nullopt;
    }
    Resolved answer = resolve_uncached(store, source, base, vault_root, scope);
    if (store.resolutions.size() >= resolution_cache_limit) store.resolutions.clear();
    store.resolutions[h] = {answer.path, store.now, answer.outside};
    return answer.path;
}

bool picture_outside_vault(const ImageStore& store, std::string_view source,
                           const std::optional<std::filesystem::path>& base, PictureScope scope) {
    auto it = store.resolutions.find(resolution_hash(source, base, scope));
    return it != store.resolutions.end() && !it->second.path && it->second.outside;
}

PdfPageState request_pdf(ImageStore& store, std::string_view source,
                                   const std::optional<std::filesystem::path>& base,
                                   const std::optional<std::filesystem::path>& vault_root, std::uint64_t page,
                                   float width) {
    PdfPages& pdf = store.pdf;
    const auto failed = [](std::string_view message) {
        PdfPageState state;
        state.kind = PdfPageState::Kind::Failed;
        state.message = std::string(message);
        return state;
    };
    if (is_remote_source(source)) return failed(remote_pdfs_not_loaded);
    std::optional<std::string> path = picture_path(store, source, base, vault_root);
    if (!path) return failed(picture_outside_vault(store, source, base) ? pdf_not_in_vault : pdf_not_found);
    if (!pdf.jobs_out && store.repaint_after)
        pdf.settings.repaint = [repaint = store.repaint_after] { repaint(0.0); };
    return request_pdf_page(pdf, *path, [&] { return picture_file_source(store, std::filesystem::path(*path)); }, page,
                            width);
}

PictureLook request_image(ImageStore& store, std::string_view source, const std::optional<std::filesystem::path>& base,
                          const std::optional<std::filesystem::path>& vault_root, bool play, PictureScope scope) {
    // Of remote pictures only video thumbnails are taken, and only with a fetcher.
    const bool thumbnail = store.fetcher && is_video_thumbnail_url(source);
    if (is_remote_source(source) && !thumbnail) return failed_look(remote_images_not_loaded);
    std::optional<std::string> key =
        thumbnail ? std::optional<std::string>(source) : picture_path(store, source, base, vault_root, scope);
    if (!key) {
        if (picture_outside_vault(store, source, base, scope)) return failed_look(image_not_in_vault);
        return placeholder_or_not_found(store, source);
    }
    const double now = store.now;
    std::uint32_t attempts = 0;
    if (auto it = store.pictures.find(*key); it != store.pictures.end()) {
        PictureEntry& e = it->second;
        switch (e.kind) {
            case PictureEntry::Kind::Loading: return PictureLook{};
            case PictureEntry::Kind::Ready:
                e.last_used = now;
                return choose_frame(store, *key, e, play);
            case PictureEntry::Kind::Failed: {
                const bool unreadable = e.message == couldnt_read_image;
                const double due = e.failed_at + retry_wait(e.attempts);
                bool retry = false;
                if (now - e.last_check >= failure_check_interval) {
                    e.last_check = now;
                    if (vault_on_disk(store)) {
                        std::optional<FileStamp> stamp = stamp_of_key(*key);
                        retry = stamp ? (!e.stamp || *e.stamp != *stamp) : e.stamp.has_value();
                    }
                    if (!retry && unreadable && now >= due) retry = true;
                }
                if (!retry) {
                    if (unreadable && store.repaint_after) store.repaint_after(std::max(due - now, 1.0));
                    return failed_look(e.message);
                }
                attempts = e.attempts;
                break;
            }
        }
    }
    const std::uint64_t g = ++store.next_generation;
    PictureEntry loading;
    loading.generation = g;
    loading.attempts = attempts;
    store.pictures[*key] = std::move(loading);
    if (thumbnail) {
        // A slow download must hold up neither the window nor a decode worker.
        const bool started = try_start_detached(
            FaultSite::picture_fetch,
            [fetch = ThumbnailFetch{*key, *key, g, store.fetcher, start_image_workers(store), store.results_out,
                                    store.repaint_after}]() mutable {
                // "tavrik picture fetch", cut to the 15 characters a thread name holds.
                pthread_setname_np(pthread_self(), "tavrik picture ");
                fetch_thumbnail_job(std::move(fetch));
            });
        if (!started) send_stopped(store.results_out, *key, g, job_had_no_thread);
    } else if (auto where = picture_file_source(store, std::filesystem::path(*key))) {
        Sender<DecodeJob> jobs = start_image_workers(store);
        if (!jobs.send(DecodeJob{std::move(where->first), std::move(where->second), *key, g})) {
            store.jobs_out.reset();  // no decoder started: the next picture tries again
            send_stopped(store.results_out, *key, g, job_had_no_thread);
        }
    }
    return PictureLook{};
}

void set_picture_fetcher(ImageStore& store, std::shared_ptr<PictureFetcher> fetcher) { store.fetcher = std::move(fetcher); }

void hover_picture(ImageStore& store, std::string_view source, const std::optional<std::filesystem::path>& base,
                   const std::optional<std::filesystem::path>& vault_root) {
    if (store.animate != AnimateMode::Hover) return;
    if (std::optional<std::string> key = picture_path(store, source, base, vault_root))
        store.hovered_this_frame.insert(std::move(*key));
}

std::optional<SizeHint> picture_size_hint(ImageStore& store, std::string_view source,
                                          const std::optional<std::filesystem::path>& base,
                                          const std::optional<std::filesystem::path>& vault_root) {
    if (is_remote_source(source)) return std::nullopt;
    std::optional<std::string> key = picture_path(store, source, base, vault_root);
    if (!key) return std::nullopt;
    auto it = store.pictures.find(*key);
    if (it == store.pictures.end()) return std::nullopt;
    const PictureEntry& e = it->second;
    if (e.kind == PictureEntry::Kind::Loading) {
        std::lock_guard guard(store.known_sizes->lock);
        auto known = store.known_sizes->sizes.find(*key);
        if (known == store.known_sizes->sizes.end()) return std::nullopt;
        return SizeHint{known->second, std::nullopt};
    }
    if (e.kind != PictureEntry::Kind::Ready || e.sizes.empty()) return std::nullopt;
    SizeHint hint{e.sizes.front(), e.swatches.accent};
    if (!hint.colour && !e.swatches.colours.empty()) hint.colour = e.swatches.colours.front().colour;
    return hint;
}

const Swatches* picture_swatches(const ImageStore& store, std::string_view key) {
    auto it = store.pictures.find(std::string(key));
    if (it == store.pictures.end() || it->second.kind != PictureEntry::Kind::Ready) return nullptr;
    return &it->second.swatches;
}

std::uint64_t picture_revision(const ImageStore& store) {
    std::lock_guard guard(store.known_sizes->lock);
    return store.known_sizes->changes + store.revision;
}

void forget_picture(ImageStore& store, std::string_view key) { store.pictures.erase(std::string(key)); }

std::size_t forget_pictures_if(ImageStore& store, const std::function<bool(const std::string& key)>& pick) {
    return std::erase_if(store.pictures, [&](const auto& kv) { return pick(kv.first); });
}

void refresh_pictures(ImageStore& store) {
    store.resolutions.clear();
    store.name_index.reset();
    forget_pdf_failures(store.pdf);
    const bool on_disk = vault_on_disk(store);
    std::erase_if(store.pictures, [&](const auto& kv) {
        const PictureEntry& e = kv.second;
        if (e.kind == PictureEntry::Kind::Loading) return false;
        if (e.kind == PictureEntry::Kind::Failed) return true;
        if (!on_disk) return false;
        std::optional<FileStamp> stamp = stamp_of_key(kv.first);
        if (!stamp) return e.stamp.has_value();
        return !e.stamp || *e.stamp != *stamp;
    });
}

void reset_picture_store(ImageStore& store) {
    store.pictures.clear();
    reset_pdf_pages(store.pdf);
    store.resolutions.clear();
    store.name_index.reset();
    std::lock_guard guard(store.known_sizes->lock);
    store.known_sizes->sizes.clear();
    ++store.known_sizes->changes;
    store.known_sizes->reset_at = store.next_generation;
}

void load_known_image_sizes(ImageStore& store, const std::vector<KnownSize>& sizes) {
    std::lock_guard guard(store.known_sizes->lock);
    for (const KnownSize& s : sizes) store.known_sizes->sizes[s.key] = {s.width, s.height};
    ++store.known_sizes->changes;
}

std::vector<KnownSize> known_image_sizes(const ImageStore& store) {
    std::vector<KnownSize> out;
    std::lock_guard guard(store.known_sizes->lock);
    out.reserve(store.known_sizes->sizes.size());
    for (const auto& [key, dims] : store.known_sizes->sizes) out.push_back({key, dims.width, dims.height});
    std::sort(out.begin(), out.end(), [](const KnownSize& a, const KnownSize& b) { return a.key < b.key; });
    return out;
}

std::uint64_t known_sizes_changes(const ImageStore& store) {
    std::lock_guard guard(store.known_sizes->lock);
    return store.known_sizes->changes;
}

Sender<DecodeJob> start_image_workers(ImageStore& store) {
    if (store.jobs_out) return *store.jobs_out;
    auto [out, in] = make_channel<DecodeJob>();
    auto shared = std::make_shared<SharedJobs>(std::move(in));
    const std::uint32_t n = std::clamp<std::uint32_t>(store.worker_count, 1, 8);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::optional<std::thread> worker =
            try_start_thread(FaultSite::picture_workers, [shared, sizes = store.known_sizes, results = store.results_out,
                                                          repaint = store.repaint_after] {
                picture_worker_loop(shared, sizes, results, repaint);
            });
        if (!worker) break;  // the others take its share; with none, a send fails
        store.workers.push_back(std::move(*worker));
    }
    shared.reset();
    store.jobs_out = std::move(out);
    return *store.jobs_out;
}

void upload_pictures(ImageStore& store, double now, bool window_shown) {
    store.now = now;
    store.hovered_last_frame = std::move(store.hovered_this_frame);
    store.hovered_this_frame.clear();
    const std::optional<double> previous = store.last_frame_time;
    store.last_frame_time = now;
    if (previous && window_shown && store.animate != AnimateMode::Never)
        store.animation_clock += std::min(std::max(now - *previous, 0.0), 0.25);
    take_streamed_frames(store);
    std::size_t stored_ready = 0;
    while (true) {
        Received<ResultMessage> r = store.results_in.try_recv();
        if (!r.has_value()) break;
        take_result(store, std::move(*r.value), now, stored_ready);
    }
    if (stored_ready > 0) {
        if (spdlog::should_log(spdlog::level::debug))
            spdlog::debug("tavrik::perf: {} image(s) uploaded this frame", stored_ready);
        trim_pictures(store.pictures, now, picture_cache_grace, picture_cache_budget);
    }
    if (poll_pdf_results(store.pdf, now)) ++store.revision;
}

void trim_pictures(PictureCache& cache, double now, double grace, std::uint64_t budget) {
    std::uint64_t total = 0;
    std::vector<std::pair<double, const std::string*>> candidates;
    for (const auto& [key, e] : cache) {
        if (e.kind != PictureEntry::Kind::Ready) continue;
        total += e.cost;
        if (now - e.last_used > grace) candidates.emplace_back(e.last_used, &key);
    }
    if (total <= budget) return;
    std::sort(candidates.begin(), candidates.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> evicted;
    for (const auto& [used, key] : candidates) {
        if (total <= budget) break;
        total -= cache.at(*key).cost;
        evicted.push_back(*key);
    }
    for (const std::string& key : evicted) cache.erase(key);
}

}  // namespace tavrik
