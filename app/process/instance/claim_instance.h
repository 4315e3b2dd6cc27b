#pragma once
// One running tavrik per configuration home. The first start holds an exclusive flock on
// "instance.lock", listens on 127.0.0.1 (a port the system picks) and writes "PORT TOKEN\n"
// to "instance" (owner-only, created anew). A later start that finds the lock held hands its
// launch to that listener ("tavrik-launched 1", the token, its folder, its arguments) and
// ends quietly; a listener that doesn't answer "ok\n" within 20 attempts leaves it Unclaimed.

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>

#include "app/process/instance/instance_request.h"

namespace tavrik {

// An open file descriptor, closed with its owner.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    OwnedFd(OwnedFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept;
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    ~OwnedFd();
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// What the first start keeps: the token, the listening socket and the locked lock file.
struct RunningInstance {
    std::string token;  // 32 lower-case hex digits
    OwnedFd listener;
    OwnedFd lock_file;
    int port = 0;
};

namespace instance_claim {
struct Primary {
    RunningInstance instance;
};
// The running instance accepted the launch: end with exit code 0, printing nothing.
struct HandedOver {};
// Neither could be done.
struct Unclaimed {
    // Another process holds the lock but took no launch: two writers of one home must not
    // run, so the caller starts without persisting.
    bool held_elsewhere = false;
};
}  // namespace instance_claim

using InstanceClaim = std::variant<instance_claim::Primary, instance_claim::HandedOver, instance_claim::Unclaimed>;

struct HandOverTiming {
    int attempts = 20;
    std::chrono::milliseconds connect_wait{500};
    std::chrono::milliseconds answer_wait{2000};
    std::chrono::milliseconds pause{100};
};

InstanceClaim claim_instance(const std::filesystem::path& config_home, const InstanceRequest& request,
                             const HandOverTiming& timing = {});

// Hands `request` to the tavrik running on this home, through the same listener and token a
// second start uses; true when it answered "ok". Nothing is sent when none runs (the lock is
// free), and this process never becomes the running one.
bool tell_running_instance(const std::filesystem::path& config_home, const InstanceRequest& request,
                           const HandOverTiming& timing = {3});

// Waits until "instance.lock" can be locked, at most `wait`, without keeping the lock.
void lock_instance(const std::filesystem::path& config_home, std::chrono::milliseconds wait);

// The request as bytes on the wire.
std::string instance_request_bytes(const std::string& token, const InstanceRequest& request);

}  // namespace tavrik
