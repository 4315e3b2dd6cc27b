#pragma once
// PDF pages as textures: the UI thread answers every request at once from what it knows (a
// texture, the page's proportions, or that it is loading) and sends what is missing to one
// worker thread, which reads the file through the vault's file system and has
// tavrik-pdf-helper parse it and draw the page.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "shared/channel.h"
#include "ui/kit/paint/icon_texture.h"
#include "ui/views/images/pdf_helper.h"

namespace tavrik {

class Fs;

inline constexpr std::string_view couldnt_read_pdf = "Couldn't read PDF";
inline constexpr std::string_view pdf_too_large = "PDF too large";
inline constexpr std::string_view pdf_locked = "PDF is locked with a password";
inline constexpr std::string_view pdf_no_pages = "PDF has no pages";
inline constexpr std::string_view no_such_page = "No such page";
inline constexpr std::string_view couldnt_draw_page = "Couldn't draw this page";

inline constexpr std::uint32_t pdf_width_bucket = 128;
inline constexpr std::uint64_t pdf_texture_budget = 67'108'864;
inline constexpr double pdf_texture_protection = 2.0;
inline constexpr double pdf_texture_lifetime = 60.0;

struct PdfPageKey {
    std::uint64_t doc_hash = 0;
    std::uint64_t page = 0;
    std::uint32_t width = 0;
    friend bool operator==(const PdfPageKey&, const PdfPageKey&) = default;
};

struct PdfPageKeyHash {
    std::size_t operator()(const PdfPageKey& k) const;
};

struct PdfPageEntry {
    enum class Kind : std::uint8_t { Ready, Pending, Failed };
    Kind kind = Kind::Pending;
    std::shared_ptr<const IconTexture> texture;  // of Ready
    std::uint64_t bytes = 0;
    double last_used = 0.0;
    std::uint64_t generation = 0;  // of Pending
    std::string message;           // of Failed
};
using PdfPageMap = std::unordered_map<PdfPageKey, PdfPageEntry, PdfPageKeyHash>;

struct PdfDocState {
    enum class Kind : std::uint8_t { Loading, Ready, Failed };
    Kind kind = Kind::Loading;
    std::vector<PdfPageSize> sizes;  // in points, as shown
    std::string message;
};

struct PdfJob {
    std::shared_ptr<Fs> fs;
    std::string vault_path;
    std::string document;
    PdfPageKey key;
    std::uint64_t generation = 0;
    std::uint32_t max_side = 0;
    bool wants_sizes = false;
};

struct PdfResult {
    enum class Kind : std::uint8_t { Sizes, Page, Skipped };
    Kind kind = Kind::Page;
    std::string document;                           // of Sizes
    std::optional<std::vector<PdfPageSize>> sizes;  // of Sizes; none: failed with `message`
    PdfPageKey key;
    std::uint64_t generation = 0;
    std::optional<RgbaPixels> image;  // of Page; none: failed with `message`
    std::string message;
};

struct PdfPageState {
    enum class Kind : std::uint8_t { Ready, Pending, Loading, Failed };
    Kind kind = Kind::Loading;
    std::shared_ptr<const IconTexture> texture;
    std::uint32_t page_count = 0;
    float aspect = 0.0f;  // height / width
    std::string message;
};

struct PdfWorkerSettings {
    std::filesystem::path helper = default_pdf_helper_program();
    std::chrono::milliseconds job_limit{20'000};
    std::chrono::milliseconds idle_close{30'000};
    std::function<void()> repaint;  // from the worker thread
};

struct PdfPages {
    PdfPages();
    ~PdfPages();
    PdfPages(const PdfPages&) = delete;
    PdfPages& operator=(const PdfPages&) = delete;

    Sender<PdfResult> results_out;
    Receiver<PdfResult> results_in;
    std::unordered_map<std::string, PdfDocState> documents;
    PdfPageMap pages;
    std::optional<Sender<PdfJob>> jobs_out;
    std::thread worker;
    std::uint64_t next_generation = 0;
    std::uint32_t max_side = 16384;  // the GPU's largest texture side
    double now = 0.0;                // the frame time
    PdfWorkerSettings settings;
};

// The file a document path names, in its vault's file system; none when it can't be found.
using PdfSourceResolver = std::function<std::optional<std::pair<std::shared_ptr<Fs>, std::string>>()>;

std::uint32_t pdf_width_bucket_of(float width, std::uint32_t max_side);
std::uint64_t pdf_document_hash(std::string_view document);

PdfPageState request_pdf_page(PdfPages& pdf, std::string_view document, const PdfSourceResolver& resolve,
                              std::uint64_t page, float width);
// Takes in the worker's results: textures made, the budget applied. True when a document's
// sizes or a page changed (a note showing it lays itself out again).
bool poll_pdf_results(PdfPages& pdf, double now);
void forget_pdf_failures(PdfPages& pdf);
// Ends the worker and forgets every document and page (a vault switch).
void reset_pdf_pages(PdfPages& pdf);

std::optional<std::shared_ptr<const IconTexture>> nearest_pdf_texture(PdfPageMap& pages, const PdfPageKey& key,
                                                                      double now);
void evict_pdf_textures(PdfPageMap& pages, std::uint64_t budget, double now, double protection);

// Tells `job`'s page (and its document's sizes when it asked for them) failed for `why`.
void pdf_job_stopped(const Sender<PdfResult>& results, const PdfJob& job, std::string_view why);

// The worker thread's body: ends when the job channel closes or the UI side is gone.
void pdf_worker_loop(Receiver<PdfJob> jobs, Sender<PdfResult> results, PdfWorkerSettings settings);

// The drawn size and scale of a page of `page` points for a width bucket.
struct PdfDrawSize {
    double scale = 0.0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
PdfDrawSize pdf_draw_size(PdfPageSize page, std::uint32_t bucket, std::uint32_t max_side);

}  // namespace tavrik
