#include "core/excalidraw/element_id.h"

#include <atomic>
#include <chrono>
#include <string_view>

#include "fs/prefix_varint.h"

namespace tavrik {
namespace {

std::atomic<std::uint64_t> g_id_counter{0};

}  // namespace

std::string seeded_id(std::uint64_t seed, std::size_t length) {
    static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string out;
    out.reserve(length);
    std::uint64_t state = seed;
    for (std::size_t i = 0; i < length; ++i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        out.push_back(kAlphabet[(state >> 33) % kAlphabet.size()]);
    }
    return out;
}

std::string new_element_id() {
    const std::uint64_t count = g_id_counter.fetch_add(1);
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const long long nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    const std::string text = std::to_string(nanos < 0 ? 0 : nanos) + ":" + std::to_string(count);
    return seeded_id(fnv1a64(text), 20);
}

std::uint32_t seed_of_id(const std::string& id) { return static_cast<std::uint32_t>(fnv1a64(id)); }

}  // namespace tavrik
