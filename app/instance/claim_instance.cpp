#include "app/instance/claim_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace tavrik {
namespace {

int open_lock_file(const std::filesystem::path& config_home, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(config_home, ec);
    const std::filesystem::path path = config_home / "instance.lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) error = "can't open " + path.string() + ": " + std::strerror(errno);
    return fd;
}

}  // namespace

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

InstanceClaim claim_instance(const std::filesystem::path& config_home, const InstanceRequest&) {
    std::string error;
    int fd = open_lock_file(config_home, error);
    if (fd < 0) return InstanceClaimFailed{error};
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return InstanceClaimed{InstanceLock(fd)};
    int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return InstanceHeldElsewhere{};
    return InstanceClaimFailed{std::string("can't lock instance.lock: ") + std::strerror(err)};
}

bool lock_instance(const std::filesystem::path& config_home, std::chrono::milliseconds timeout) {
    std::string error;
    int fd = open_lock_file(config_home, error);
    if (fd < 0) return false;
    auto until = std::chrono::steady_clock::now() + timeout;
    bool taken = false;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            taken = true;
            ::flock(fd, LOCK_UN);
            break;
        }
        if (std::chrono::steady_clock::now() >= until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::close(fd);
    return taken;
}

}  // namespace tavrik
