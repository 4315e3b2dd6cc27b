#include "ui/views/images/thumbnails.h"

#include <curl/curl.h>

#include <mutex>

#include "fs/mem_fs.h"
#include "fs/vault_path.h"
#include "ui/views/images/image_store.h"

namespace tavrik {

namespace {

constexpr std::string_view https_prefix = "https://";

struct PictureBody {
    std::string bytes;
    std::uint64_t limit = 0;
    bool too_large = false;
};

std::size_t take_picture_bytes(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<PictureBody*>(user);
    const std::size_t n = size * count;
    if (body->bytes.size() + n > body->limit) {
        body->too_large = true;
        return 0;  // stops the transfer
    }
    body->bytes.append(data, n);
    return n;
}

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

void fetch_thumbnail_job(ThumbnailFetch job) {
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

Result<std::string> CurlPictureFetcher::fetch(std::string_view url) {
    if (url.substr(0, std::min(url.size(), https_prefix.size())) != https_prefix)
        return Error{"only https addresses are fetched"};
    static std::once_flag init;
    std::call_once(init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return Error{"the web request could not be made"};
    const std::string address(url);
    const std::string ca = limits_.ca_file ? limits_.ca_file->string() : std::string();
    PictureBody body;
    body.limit = limits_.max_bytes;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, limits_.max_redirects);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.timeout.count()));
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.max_bytes));
    curl_easy_setopt(c, CURLOPT_USERAGENT, "tavrik");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, take_picture_bytes);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    if (!ca.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
    }
    const CURLcode code = curl_easy_perform(c);
    if (body.too_large || code == CURLE_FILESIZE_EXCEEDED) return Error{"the picture is too large"};
    if (code != CURLE_OK) return Error{curl_easy_strerror(code)};
    return std::move(body.bytes);
}

}  // namespace tavrik
