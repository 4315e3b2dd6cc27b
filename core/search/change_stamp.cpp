#include "core/search/change_stamp.h"

#include <atomic>

namespace tavrik {

std::uint64_t ChangeStamp::fresh() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace tavrik
