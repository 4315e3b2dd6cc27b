#pragma once
// The running instance's listener thread, "tavrik-instance": accepts one loopback connection
// at a time, gives it 2 seconds from acceptance, reads one request (at most 65,536 bytes and
// 256 arguments, the token compared in constant time), queues an accepted one for the frame
// loop and wakes the window, then answers "ok\n"; anything else is answered "no\n". It ends,
// releasing the lock and the socket, once the receiver is gone.

#include <chrono>
#include <memory>
#include <optional>
#include <string_view>

#include "app/process/instance/claim_instance.h"
#include "app/process/instance/instance_request.h"
#include "shared/channel.h"

namespace tavrik {

class RepaintWaker;

inline constexpr std::size_t kMostRequestBytes = 65536;
inline constexpr std::size_t kMostRequestArgs = 256;

Receiver<InstanceRequest> start_instance_listener(RunningInstance instance, std::shared_ptr<RepaintWaker> waker);

// Reads and checks one request from a connected socket; none on any read error, time-out
// (the deadline is absolute) or failed check.
std::optional<InstanceRequest> read_instance_request(int connection, std::chrono::steady_clock::time_point deadline,
                                                     std::string_view token);

}  // namespace tavrik
