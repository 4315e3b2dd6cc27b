// The zip reader on arbitrary bytes: no crash, and what it reads stays within its limits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "core/zip/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tavrik::ZipReadLimits limits;
    limits.max_unpacked = 1 << 20;  // keeps each run short; the rule is the same
    const auto read = tavrik::read_zip(std::string_view(reinterpret_cast<const char*>(data), size), limits);
    if (const auto* files = std::get_if<0>(&read)) {
        std::uint64_t total = 0;
        for (const auto& file : *files) {
            if (!tavrik::is_safe_entry_path(file.name)) std::abort();
            total += file.bytes.size();
        }
        if (total > limits.max_unpacked || files->size() > limits.max_entries) std::abort();
    } else if (std::get<1>(read).empty()) {
        std::abort();
    }
    return 0;
}
