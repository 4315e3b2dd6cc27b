#include "app/process/instance/instance_listener.h"

#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include "app/process/repaint_waker.h"
#include "shared/utf8.h"

namespace tavrik {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::string_view kProtocolLine = "tavrik-launched 1";
constexpr auto kConnectionTime = std::chrono::seconds(2);

// Receives through a buffer; before every receive the socket's timeout is set to what is
// left before the deadline, rounded up to a whole millisecond.
class DeadlineReader final : public InstanceReader {
public:
    DeadlineReader(int fd, SteadyClock::time_point deadline) : fd_(fd), deadline_(deadline) {}

    std::optional<char> next_byte() override {
        if (at_ == filled_ && !fill()) return std::nullopt;
        return buffer_[at_++];
    }

private:
    bool fill() {
        if (total_ >= kMostRequestBytes) return false;
        for (;;) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - SteadyClock::now());
            if (left.count() <= 0) return false;
            timeval timeout{};
            timeout.tv_sec = static_cast<time_t>(left.count() / 1000);
            timeout.tv_usec = static_cast<suseconds_t>((left.count() % 1000) * 1000);
            if (::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) return false;
            std::size_t want = std::min(sizeof buffer_, kMostRequestBytes - total_);
            ssize_t n = ::recv(fd_, buffer_, want, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            at_ = 0;
            filled_ = static_cast<std::size_t>(n);
            total_ += filled_;
            return true;
        }
    }

    int fd_;
    SteadyClock::time_point deadline_;
    char buffer_[8192];
    std::size_t at_ = 0;
    std::size_t filled_ = 0;
    std::size_t total_ = 0;
};

bool same_token(std::string_view given, std::string_view token) {
    if (given.size() != token.size()) return false;
    unsigned char differ = 0;
    for (std::size_t i = 0; i < token.size(); ++i) {
        differ |= static_cast<unsigned char>(given[i] ^ token[i]);
    }
    return differ == 0;
}

std::optional<std::size_t> count_of(std::string_view text) {
    // An unsigned decimal number with at most one leading "+".
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::size_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Anything past the most arguments is refused alike; saturate rather than overflow.
        if (n <= kMostRequestArgs) n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    return n;
}

void answer(int fd, std::string_view text) {
    (void)::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    // Read what the client still sends, briefly, so closing doesn't reset the connection
    // before it has read the answer.
    ::shutdown(fd, SHUT_WR);
    timeval timeout{0, 100 * 1000};
    (void)::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char sink[4096];
    for (std::size_t drained = 0; drained < kMostRequestBytes * 4;) {
        ssize_t n = ::recv(fd, sink, sizeof sink, 0);
        if (n <= 0) break;
        drained += static_cast<std::size_t>(n);
    }
}

void listen_loop(RunningInstance instance, Sender<InstanceRequest> sender, std::shared_ptr<RepaintWaker> waker) {
    pthread_setname_np(pthread_self(), "tavrik-instance");
    for (;;) {
        if (sender.receiver_gone()) return;
        pollfd p{instance.listener.get(), POLLIN, 0};
        int ready = ::poll(&p, 1, 250);
        if (ready <= 0) continue;
        OwnedFd connection(::accept4(instance.listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.valid()) continue;
        const SteadyClock::time_point deadline = SteadyClock::now() + kConnectionTime;
        timeval send_timeout{2, 0};
        (void)::setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO, &send_timeout, sizeof send_timeout);
        std::optional<InstanceRequest> request = read_instance_request(connection.get(), deadline, instance.token);
        if (!request) {
            answer(connection.get(), "no\n");
            continue;
        }
        // Queued first: "ok" only for a launch the window will see.
        if (!sender.send(std::move(*request))) {
            answer(connection.get(), "no\n");
            return;
        }
        if (waker) waker->wake();
        answer(connection.get(), "ok\n");
    }
}

}  // namespace

std::optional<InstanceRequest> read_instance_request(int connection, SteadyClock::time_point deadline, std::string_view token) {
    DeadlineReader reader(connection, deadline);
    std::optional<std::string> protocol = read_instance_line(reader);
    if (!protocol || *protocol != kProtocolLine) return std::nullopt;
    std::optional<std::string> given = read_instance_line(reader);
    if (!given || !same_token(*given, token)) return std::nullopt;
    std::optional<std::string> folder = read_instance_line(reader);
    if (!folder) return std::nullopt;
    std::optional<std::string> count_line = read_instance_line(reader);
    if (!count_line) return std::nullopt;
    std::optional<std::size_t> count = count_of(*count_line);
    if (!count || *count > kMostRequestArgs) return std::nullopt;
    InstanceRequest request;
    request.working_dir = lossy_utf8(unescape_instance_line(*folder));
    std::optional<std::vector<std::string>> args = read_launch_arguments(reader, *count);
    if (!args) return std::nullopt;
    request.args = std::move(*args);
    return request;
}

Receiver<InstanceRequest> start_instance_listener(RunningInstance instance, std::shared_ptr<RepaintWaker> waker) {
    auto [sender, receiver] = make_channel<InstanceRequest>();
    try {
        std::thread(listen_loop, std::move(instance), std::move(sender), std::move(waker)).detach();
    } catch (const std::system_error&) {
        // The instance went with the failed start: the lock is released, the socket closed.
    }
    return std::move(receiver);
}

}  // namespace tavrik
