#include "ui/views/images/pdf_helper.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "ui/kit/widgets/list_builders.h"
#include "ui/views/images/pdf_helper_protocol.h"

extern char** environ;

namespace tavrik {

namespace {

constexpr std::string_view helper_name = "tavrik-pdf-helper";

int wait_ms(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>(left.count(), 1'000'000));
}

}  // namespace

std::filesystem::path default_pdf_helper_program() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return std::filesystem::path(helper_name);
    return self.parent_path() / helper_name;
}

PdfHelper::PdfHelper(std::filesystem::path program, std::chrono::milliseconds time_limit)
    : program_(std::move(program)), time_limit_(time_limit) {}

PdfHelper::~PdfHelper() { stop(); }

void PdfHelper::stop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    pid_ = -1;
}

bool PdfHelper::ensure_started() {
    if (pid_ > 0) return true;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 0);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    const std::string path = program_.string();
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        return false;
    }
    pid_ = pid;
    fd_ = fds[0];
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
    return true;
}

bool PdfHelper::put(const void* data, std::size_t n) {
    const auto* p = static_cast<const char*>(data);
    while (n > 0) {
        const ssize_t sent = ::send(fd_, p, n, MSG_NOSIGNAL);
        if (sent > 0) {
            p += sent;
            n -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd{fd_, POLLOUT, 0};
            const int ready = ::poll(&pfd, 1, wait_ms(deadline_));
            if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
        }
        return false;
    }
    return true;
}

bool PdfHelper::get(void* out, std::size_t n) {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t got = ::recv(fd_, p, n, 0);
        if (got > 0) {
            p += got;
            n -= static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd pfd{fd_, POLLIN, 0};
            const int ready = ::poll(&pfd, 1, wait_ms(deadline_));
            if (ready > 0 || (ready < 0 && errno == EINTR)) continue;
        }
        return false;  // closed (the helper died), an error, or past the time limit
    }
    return true;
}

std::optional<HelperOpened> PdfHelper::open(std::uint32_t slot, std::string_view bytes) {
    using namespace pdf_protocol;
    if (!ensure_started()) return std::nullopt;
    deadline_ = std::chrono::steady_clock::now() + time_limit_;
    const std::uint64_t len = bytes.size();
    std::uint8_t status = 0;
    HelperOpened out;
    std::uint32_t count = 0;
    if (!put(&op_open, 1) || !put(&slot, sizeof slot) || !put(&len, sizeof len) || !put(bytes.data(), bytes.size()) ||
        !get(&status, 1))
        return stop(), std::nullopt;
    switch (status) {
        case open_ok: break;
        case open_locked: out.kind = HelperOpened::Kind::Locked; return out;
        case open_unreadable: out.kind = HelperOpened::Kind::Unreadable; return out;
        case open_no_pages: out.kind = HelperOpened::Kind::NoPages; return out;
        default: return stop(), std::nullopt;
    }
    if (!get(&count, sizeof count)) return stop(), std::nullopt;
    std::vector<float> raw;
    // Read in pieces so that a helper claiming a huge count can't make us reserve it up front.
    constexpr std::uint32_t piece = 65536;
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t take = std::min(piece, count - done);
        const std::size_t at = raw.size();
        raw.resize(at + std::size_t{take} * 2);
        if (!get(raw.data() + at, std::size_t{take} * 2 * sizeof(float))) return stop(), std::nullopt;
        done += take;
    }
    out.kind = HelperOpened::Kind::Ok;
    // The helper sends each page's extent already turned; an empty or unreadable one becomes A4.
    std::vector<PdfPageBox> boxes(count);
    for (std::uint32_t i = 0; i < count; ++i) boxes[i].box = {0.0f, 0.0f, raw[2 * i], raw[2 * i + 1]};
    out.sizes.reserve(count);
    for (const auto& [width, height] : pdf_page_sizes(boxes)) out.sizes.push_back({width, height});
    return out;
}

std::optional<std::optional<RgbaPixels>> PdfHelper::draw(std::uint32_t slot, std::uint32_t page, double scale,
                                                         std::uint32_t width, std::uint32_t height) {
    using namespace pdf_protocol;
    if (!ensure_started()) return std::nullopt;
    deadline_ = std::chrono::steady_clock::now() + time_limit_;
    std::uint8_t status = 0;
    if (!put(&op_draw, 1) || !put(&slot, sizeof slot) || !put(&page, sizeof page) || !put(&scale, sizeof scale) ||
        !put(&width, sizeof width) || !put(&height, sizeof height) || !get(&status, 1))
        return stop(), std::nullopt;
    if (status == draw_failed) return std::optional<RgbaPixels>{};
    if (status != draw_ok) return stop(), std::nullopt;
    RgbaPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgba.resize(std::size_t{width} * height * 4);
    if (!get(pixels.rgba.data(), pixels.rgba.size())) return stop(), std::nullopt;
    return std::optional<RgbaPixels>(std::move(pixels));
}

void PdfHelper::close(std::uint32_t slot) {
    if (pid_ <= 0) return;
    deadline_ = std::chrono::steady_clock::now() + time_limit_;
    if (!put(&pdf_protocol::op_close, 1) || !put(&slot, sizeof slot)) stop();
}

}  // namespace tavrik
