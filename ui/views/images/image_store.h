#pragma once
// The picture store: everything that shows a picture asks it, every frame, on the UI thread,
// and gets an answer at once: a texture, a size to reserve, "still loading", or a fixed failure
// text. Nothing is read or decoded on the UI thread: a source resolves to a file (the request
// key), a decode job goes to the worker pool, and the outcome is kept under its key.
//
// Every job carries a generation from the store's counter; a result is taken in only while its
// key's entry still waits for that generation, so results of forgotten, re-requested or
// previous-vault work are dropped and never become textures. Only `known_sizes` is shared with
// the workers (under its mutex); the rest belongs to the UI thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/vault/note_entry.h"
#include "core/vault/vault_tree.h"
#include "shared/channel.h"
#include "ui/kit/swatches.h"
#include "ui/views/images/pdf_pages.h"
#include "ui/views/images/thumbnails.h"
#include "ui/views/images/picture_frame.h"

namespace tavrik {

class Fs;
class FrameReceiver;

inline constexpr std::string_view image_not_found = "Image not found";
inline constexpr std::string_view remote_images_not_loaded = "Remote images aren't loaded";
// A note named a file outside its vault ("../x.png", an absolute path elsewhere, or a link in
// the vault that leads out): it is neither read nor shown.
inline constexpr std::string_view image_not_in_vault = "Image isn't in the vault";
inline constexpr std::string_view pdf_not_in_vault = "PDF isn't in the vault";
inline constexpr std::string_view remote_pdfs_not_loaded = "Remote PDFs aren't loaded";
inline constexpr std::string_view pdf_not_found = "PDF not found";

// Whose picture a source names: a note's is found beneath the vault root (beneath its own
// folder when no vault is open) or not at all; the user's own (the window's backdrop, picked
// in the settings) may lie anywhere on the disk.
enum class PictureScope : std::uint8_t { note, own };

enum class AnimateMode : std::uint8_t { Always = 0, Hover = 1, Never = 2 };

struct PictureLook {
    enum class Kind : std::uint8_t { Loading, Sized, Ready, Failed };
    Kind kind = Kind::Loading;
    std::shared_ptr<const IconTexture> texture;  // of Ready; null when no texture maker is installed
    bool animated = false;
    double wait = 0.0;  // seconds until the shown frame changes, when animated
    float width = 0.0f;
    float height = 0.0f;
    std::string message;  // of Failed
};

struct PictureDims {
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const PictureDims&, const PictureDims&) = default;
};

struct KnownSizes {
    std::mutex lock;
    std::unordered_map<std::string, PictureDims> sizes;
    std::uint64_t changes = 0;
    // The store's generation when it was last reset for a vault: a job from before (of the
    // vault closed since) leaves the sizes alone.
    std::uint64_t reset_at = 0;
};

struct DecodeJob {
    std::shared_ptr<Fs> fs;
    std::string path;  // inside `fs`
    std::string key;
    std::uint64_t generation = 0;
};

struct ResultMessage {
    std::shared_ptr<Fs> fs;
    std::string path;
    std::string key;
    std::uint64_t generation = 0;
    DecodedPicture outcome;
    Swatches swatches;
};

struct PictureEntry {
    enum class Kind : std::uint8_t { Loading, Ready, Failed };
    Kind kind = Kind::Loading;
    std::uint64_t generation = 0;  // Loading
    std::uint32_t attempts = 0;
    std::optional<FileStamp> stamp;
    std::vector<std::shared_ptr<const IconTexture>> textures;  // Ready: one per frame
    std::vector<PictureDims> sizes;                            // Ready: each frame's pixels
    std::vector<double> delays;
    // A streamed animation: one frame at a time, the next taken from its frame stream once the
    // animation clock reaches `next_frame_at`.
    std::shared_ptr<FrameReceiver> stream;
    double next_frame_at = 0.0;
    std::uint64_t frames_taken = 0;
    Swatches swatches;
    std::uint64_t cost = 0;  // bytes of pixels held
    double last_used = 0.0;
    std::string message;  // Failed
    double failed_at = 0.0;
    double last_check = 0.0;
};

using PictureCache = std::unordered_map<std::string, PictureEntry>;

inline constexpr std::uint64_t picture_cache_budget = 201'326'592;  // 192 MiB
inline constexpr double picture_cache_grace = 2.0;

struct ImageStore {
    ImageStore();
    ~ImageStore();
    ImageStore(const ImageStore&) = delete;
    ImageStore& operator=(const ImageStore&) = delete;

    Sender<ResultMessage> results_out;
    Receiver<ResultMessage> results_in;
    // Asks the window for a repaint after some seconds; safe from any thread.
    std::function<void(double)> repaint_after;
    std::shared_ptr<KnownSizes> known_sizes = std::make_shared<KnownSizes>();
    PictureCache pictures;
    struct Resolution {
        std::optional<std::string> path;
        double at = 0.0;
        bool outside = false;  // no path: the source named a file outside the vault
    };
    std::unordered_map<std::uint64_t, Resolution> resolutions;
    std::optional<FileNameIndex> name_index;
    std::uint64_t next_generation = 0;
    std::shared_ptr<Fs> fs;
    std::optional<Sender<DecodeJob>> jobs_out;
    std::vector<std::thread> workers;
    double animation_clock = 0.0;
    std::optional<double> last_frame_time;
    double now = 0.0;  // the GUI time of this frame, set by upload_pictures
    std::uint32_t worker_count = 3;
    std::uint64_t revision = 0;
    std::unordered_set<std::string> hovered_last_frame;
    std::unordered_set<std::string> hovered_this_frame;
    AnimateMode animate = AnimateMode::Always;
    PdfPages pdf;
    // Downloads video thumbnails; none: they are refused like any remote picture.
    std::shared_ptr<PictureFetcher> fetcher;
    // For a source that resolves to no file: the size of a picture the vault knows but hasn't
    // brought to this computer yet (its server copy), 0 x 0 when unknown; none when the vault
    // doesn't know the path. Installed by the program; unset, such sources fail as not found.
    std::function<std::optional<PictureDims>(Fs& fs, std::string_view path)> size_elsewhere;
    // For such a picture whose last download failed: the text shown in its place instead of
    // its size; none while nothing failed.
    std::function<std::optional<std::string>(Fs& fs, std::string_view path)> failed_elsewhere;
};

PictureLook request_image(ImageStore& store, std::string_view source, const std::optional<std::filesystem::path>& base,
                          const std::optional<std::filesystem::path>& vault_root, bool play,
                          PictureScope scope = PictureScope::note);
// Installs the fetcher of video thumbnails, or removes it (none: remote pictures stay unloaded).
void set_picture_fetcher(ImageStore& store, std::shared_ptr<PictureFetcher> fetcher);

// The pointer is over this picture in this frame: under the hover setting it plays from the
// next frame on, until a frame passes without the mark.
void hover_picture(ImageStore& store, std::string_view source, const std::optional<std::filesystem::path>& base,
                   const std::optional<std::filesystem::path>& vault_root);

// One page of a PDF a note names, `width` pixels wide: found like a picture, then drawn by the
// PDF worker; a remote source fails with remote_pdfs_not_loaded, one that names no file with
// pdf_not_found.
PdfPageState request_pdf(ImageStore& store, std::string_view source,
                                   const std::optional<std::filesystem::path>& base,
                                   const std::optional<std::filesystem::path>& vault_root, std::uint64_t page,
                                   float width);

struct SizeHint {
    PictureDims size;
    std::optional<SwatchColor> colour;
};
std::optional<SizeHint> picture_size_hint(ImageStore& store, std::string_view source,
                                          const std::optional<std::filesystem::path>& base,
                                          const std::optional<std::filesystem::path>& vault_root);
std::optional<std::string> picture_path(ImageStore& store, std::string_view source,
                                                const std::optional<std::filesystem::path>& base,
                                                const std::optional<std::filesystem::path>& vault_root,
                                                PictureScope scope = PictureScope::note);
// Whether the source's last resolution (by picture_path) was refused for naming a file
// outside the vault.
bool picture_outside_vault(const ImageStore& store, std::string_view source,
                           const std::optional<std::filesystem::path>& base, PictureScope scope = PictureScope::note);
const Swatches* picture_swatches(const ImageStore& store, std::string_view key);
// Changes whenever a picture is stored as Ready or a known size is added.
std::uint64_t picture_revision(const ImageStore& store);
bool is_picture_file(const ImageStore& store, const std::filesystem::path& path);
// Where a worker reads the file from: the vault's file system, else one rooted at its folder.
std::optional<std::pair<std::shared_ptr<Fs>, std::string>> picture_file_source(const ImageStore& store,
                                                                                 const std::filesystem::path& path);

// The file under `key` may have changed: decode it again on its next request.
void forget_picture(ImageStore& store, std::string_view key);
// Drops every cached picture the predicate picks; the number dropped.
std::size_t forget_pictures_if(ImageStore& store, const std::function<bool(const std::string& key)>& pick);
// After a rescan: resolutions again, failures dropped, pictures whose file changed dropped.
void refresh_pictures(ImageStore& store);
// At the start of opening a vault, before its file system is set.
void reset_picture_store(ImageStore& store);

struct KnownSize {
    std::string key;
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const KnownSize&, const KnownSize&) = default;
};
void load_known_image_sizes(ImageStore& store, const std::vector<KnownSize>& sizes);
std::vector<KnownSize> known_image_sizes(const ImageStore& store);
// The known sizes' change counter: saving the index compares it with the one it last wrote.
std::uint64_t known_sizes_changes(const ImageStore& store);

// The decode pool's job queue, started with `worker_count` threads (1..8) the first time.
Sender<DecodeJob> start_image_workers(ImageStore& store);

// The per-frame step: hover marks, the animation clock, every waiting result taken in (made
// into textures), and the cache trimmed to its budget when a picture was stored.
void upload_pictures(ImageStore& store, double now, bool window_shown);

// Evicts Ready entries not used for more than `grace` seconds, least recently used first,
// until the total cost is within `budget`.
void trim_pictures(PictureCache& cache, double now, double grace, std::uint64_t budget);

// The FileStamp of a file on disk; none when it can't be read or lies before 1970.
std::optional<FileStamp> file_stamp_of(const std::filesystem::path& path);

}  // namespace tavrik
