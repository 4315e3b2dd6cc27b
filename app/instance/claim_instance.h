#pragma once
// One running tavrik per configuration home: an exclusive flock on "instance.lock" in the
// home, held until the process ends. This first body has no hand-over listener, so a second
// start while the lock is held cannot pass its launch on: the run function refuses it rather
// than let two processes share one configuration home.

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <variant>

#include "app/instance/instance_request.h"

namespace tavrik {

// Holds the lock file open (and locked) for its lifetime.
class InstanceLock {
public:
    InstanceLock() = default;
    explicit InstanceLock(int fd) : fd_(fd) {}
    InstanceLock(InstanceLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

struct InstanceClaimed {
    InstanceLock lock;
};
// Another process holds the lock and took no hand-over.
struct InstanceHeldElsewhere {};
// Neither: the lock file could not be opened or locked for another reason.
struct InstanceClaimFailed {
    std::string error;
};

using InstanceClaim = std::variant<InstanceClaimed, InstanceHeldElsewhere, InstanceClaimFailed>;

InstanceClaim claim_instance(const std::filesystem::path& config_home, const InstanceRequest& request);

// Waits until the lock can be taken, at most `timeout`, and lets it go at once. True when it
// was taken.
bool lock_instance(const std::filesystem::path& config_home, std::chrono::milliseconds timeout);

}  // namespace tavrik
