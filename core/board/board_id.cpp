#include "core/board/board_id.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>

#include <fmt/format.h>

#include "shared/sip_hash.h"

namespace tavrik {
namespace {

std::atomic<std::uint64_t> g_board_id_counter{0};

struct BoardIdKey {
    std::uint64_t k0, k1;
};

BoardIdKey random_board_id_key() {
    std::random_device device;
    auto half = [&] { return (static_cast<std::uint64_t>(device()) << 32) | device(); };
    return {half(), half()};
}

}  // namespace

std::string new_board_id() {
    thread_local BoardIdKey key = random_board_id_key();
    key.k0 += 1;
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    // The clock as a 128-bit unsigned value, low half first; 0 before 1970.
    const auto low = static_cast<std::uint64_t>(nanos < 0 ? 0 : nanos);
    SipHasher13 hasher(key.k0, key.k1);
    hasher.u64(low);
    hasher.u64(0);
    hasher.u64(g_board_id_counter.fetch_add(1, std::memory_order_relaxed) + 1);
    return fmt::format("{:016x}", hasher.finish());
}

}  // namespace tavrik
