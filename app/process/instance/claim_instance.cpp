#include "app/process/instance/claim_instance.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <thread>

#include "core/markdown/unicode_text.h"
#include "fs/disk_file.h"
#include "shared/hex.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

OwnedFd open_lock_file(const stdfs::path& config_home) {
    std::error_code ec;
    stdfs::create_directories(config_home, ec);
    if (ec) return OwnedFd();
    const stdfs::path path = config_home / "instance.lock";
    return OwnedFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
}

std::string make_token() {
    if (sodium_init() < 0) return {};
    std::uint8_t bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return hex_encode(std::span<const std::uint8_t>(bytes, sizeof bytes));
}

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool send_all(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<InstanceClaim> become_primary(OwnedFd lock, const stdfs::path& config_home) {
    OwnedFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener.valid()) return std::nullopt;
    sockaddr_in address = loopback(0);
    if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
    if (::listen(listener.get(), 16) != 0) return std::nullopt;
    socklen_t length = sizeof address;
    if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) return std::nullopt;
    std::string token = make_token();
    if (token.size() != 32) return std::nullopt;
    const stdfs::path path = config_home / "instance";
    ::unlink(path.c_str());
    OwnedFd file(::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!file.valid()) return std::nullopt;
    const int port = ntohs(address.sin_port);
    std::string line = std::to_string(port) + " " + token + "\n";
    std::size_t done = 0;
    while (done < line.size()) {
        ssize_t n = ::write(file.get(), line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    RunningInstance instance{std::move(token), std::move(listener), std::move(lock), port};
    return InstanceClaim{instance_claim::Primary{std::move(instance)}};
}

struct Address {
    int port = 0;
    std::string token;
};

std::optional<Address> read_instance_file(const stdfs::path& config_home) {
    FsResult<std::string> read = read_disk_file(config_home / "instance");
    if (!read) return std::nullopt;
    std::string_view text = mdtext::trim_white(*read);
    std::size_t space = text.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    std::string_view digits = text.substr(0, space);
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port > 65535) return std::nullopt;
    return Address{port, std::string(text.substr(space + 1))};
}

OwnedFd connect_within(int port, std::chrono::milliseconds wait) {
    OwnedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd.valid()) return fd;
    sockaddr_in address = loopback(port);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EINPROGRESS) return OwnedFd();
        pollfd p{fd.get(), POLLOUT, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) != 1) return OwnedFd();
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return OwnedFd();
    }
    int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return OwnedFd();
    return fd;
}

bool hand_over_once(const stdfs::path& config_home, const InstanceRequest& request, const HandOverTiming& timing) {
    std::optional<Address> address = read_instance_file(config_home);
    if (!address) return false;
    OwnedFd connection = connect_within(address->port, timing.connect_wait);
    if (!connection.valid()) return false;
    timeval timeout{};
    timeout.tv_sec = static_cast<time_t>(timing.answer_wait.count() / 1000);
    timeout.tv_usec = static_cast<suseconds_t>((timing.answer_wait.count() % 1000) * 1000);
    if (::setsockopt(connection.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) return false;
    (void)::setsockopt(connection.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    if (!send_all(connection.get(), instance_request_bytes(address->token, request))) return false;
    std::string answer;
    while (answer.size() < 16) {
        char c = 0;
        ssize_t n = ::recv(connection.get(), &c, 1, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        answer += c;
        if (c == '\n') break;
    }
    return answer == "ok\n";
}

}  // namespace

OwnedFd& OwnedFd::operator=(OwnedFd&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

OwnedFd::~OwnedFd() {
    if (fd_ >= 0) ::close(fd_);
}

std::string instance_request_bytes(const std::string& token, const InstanceRequest& request) {
    std::string out = "tavrik-launched 1\n" + token + "\n" + escape_instance_line(request.working_dir) + "\n" +
                      std::to_string(request.args.size()) + "\n";
    for (const std::string& arg : request.args) out += escape_instance_line(arg) + "\n";
    return out;
}

InstanceClaim claim_instance(const stdfs::path& config_home, const InstanceRequest& request, const HandOverTiming& timing) {
    OwnedFd lock = open_lock_file(config_home);
    if (!lock.valid()) return instance_claim::Unclaimed{};
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
        if (std::optional<InstanceClaim> primary = become_primary(std::move(lock), config_home)) return std::move(*primary);
        return instance_claim::Unclaimed{};
    }
    if (errno != EWOULDBLOCK) return instance_claim::Unclaimed{};
    for (int attempt = 0; attempt < timing.attempts; ++attempt) {
        if (hand_over_once(config_home, request, timing)) return instance_claim::HandedOver{};
        std::this_thread::sleep_for(timing.pause);
    }
    return instance_claim::Unclaimed{true};
}

bool tell_running_instance(const stdfs::path& config_home, const InstanceRequest& request, const HandOverTiming& timing) {
    const stdfs::path path = config_home / "instance.lock";
    OwnedFd lock(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
    if (!lock.valid()) return false;
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
        ::flock(lock.get(), LOCK_UN);
        return false;
    }
    if (errno != EWOULDBLOCK) return false;
    for (int attempt = 0; attempt < timing.attempts; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(timing.pause);
        if (hand_over_once(config_home, request, timing)) return true;
    }
    return false;
}

void lock_instance(const stdfs::path& config_home, std::chrono::milliseconds wait) {
    const stdfs::path path = config_home / "instance.lock";
    OwnedFd lock(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.valid()) return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < deadline) {
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            ::flock(lock.get(), LOCK_UN);
            return;
        }
        if (errno != EWOULDBLOCK) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

}  // namespace tavrik
