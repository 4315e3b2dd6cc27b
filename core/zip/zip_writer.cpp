#include "core/zip/zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

#include "shared/processors.h"
#include "shared/thread_start.h"

namespace tavrik {

namespace {

constexpr std::uint16_t kVersionNeeded = 20;            // 2.0: Deflate
constexpr std::uint16_t kMadeBy = (3u << 8) | 20u;      // Unix, 2.0
constexpr std::uint16_t kUtf8Flag = 0x0800;
constexpr std::uint16_t kDeflate = 8;
constexpr std::uint16_t kDosTime = 0;                   // 00:00:00
constexpr std::uint16_t kDosDate = (0u << 9) | (1u << 5) | 1u;  // 1980-01-01
constexpr std::uint32_t kExternalAttributes = 0100644u << 16;
constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

Result<std::string> deflate_raw(std::string_view bytes) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return make_error("the compressor couldn't start");
    }
    std::string out;
    out.reserve(bytes.size() / 2 + 64);
    constexpr std::size_t kInChunk = std::size_t{1} << 30;
    char buffer[1 << 16];
    std::size_t offered = 0;
    int status = Z_OK;
    do {
        if (z.avail_in == 0 && offered < bytes.size()) {
            const std::size_t chunk = std::min(kInChunk, bytes.size() - offered);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offered));
            z.avail_in = static_cast<uInt>(chunk);
            offered += chunk;
        }
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = deflate(&z, offered == bytes.size() ? Z_FINISH : Z_NO_FLUSH);
        if (status == Z_STREAM_ERROR) break;
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (status != Z_STREAM_END);
    deflateEnd(&z);
    if (status != Z_STREAM_END) return make_error("the compressor failed");
    return out;
}

struct Packed {
    std::optional<std::string> compressed;  // none when the compressor failed
    std::uint32_t crc = 0;
};

Packed pack(std::string_view bytes) {
    Packed packed;
    auto compressed = deflate_raw(bytes);
    if (compressed) packed.compressed = std::move(*compressed);
    packed.crc = static_cast<std::uint32_t>(
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
    return packed;
}

// Entries are compressed independently, so several threads share them and the bytes stay
// the same whichever thread took which entry.
std::vector<Packed> pack_all(std::span<const ZipWriteEntry> entries) {
    std::vector<Packed> packed(entries.size());
    std::uint64_t total = 0;
    for (const ZipWriteEntry& entry : entries) total += entry.bytes.size();
    const std::size_t threads = total < (1u << 20) ? 1
        : std::min<std::size_t>({entries.size(), std::size_t{logical_processors()}, 8});
    std::atomic<std::size_t> next{0};
    // A helper that runs out of memory stops every take; the export then fails as one would
    // on this thread.
    std::atomic<bool> short_of_memory{false};
    const auto work = [&] {
        try {
            fault_point(FaultSite::zip_helpers, Fault::out_of_memory);
            for (std::size_t i = next++; i < entries.size(); i = next++) packed[i] = pack(entries[i].bytes);
        } catch (const std::bad_alloc&) {
            short_of_memory = true;
            next = entries.size();
        }
    };
    std::vector<std::thread> helpers;
    helpers.reserve(threads);
    for (std::size_t i = 1; i < threads; ++i) {
        // A helper that can't start leaves its entries to the others.
        std::optional<std::thread> helper = try_start_thread(FaultSite::zip_helpers, work);
        if (!helper) break;
        helpers.push_back(std::move(*helper));
    }
    work();
    for (std::thread& helper : helpers) helper.join();
    if (short_of_memory) throw std::bad_alloc();
    return packed;
}

struct CentralRecord {
    std::string_view name;
    std::uint32_t crc = 0;
    std::uint32_t compressed = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

// The fields a local header and its central record share, from the version needed to extract
// to the extra field's length (no extra field).
void put_entry_fields(std::string& out, const CentralRecord& record) {
    put16(out, kVersionNeeded);
    put16(out, kUtf8Flag);
    put16(out, kDeflate);
    put16(out, kDosTime);
    put16(out, kDosDate);
    put32(out, record.crc);
    put32(out, record.compressed);
    put32(out, record.size);
    put16(out, static_cast<std::uint32_t>(record.name.size()));
    put16(out, 0);
}

}  // namespace

Result<std::string> write_zip(std::span<const ZipWriteEntry> entries) {
    if (entries.size() > 0xFFFF) return make_error("it has more than 65535 entries");
    for (const ZipWriteEntry& entry : entries) {
        if (entry.name.empty()) return make_error("an entry has no name");
        if (entry.name.size() > 0xFFFF) return make_error("an entry's name is too long");
        if (entry.bytes.size() >= kMax32) return make_error("“" + std::string(entry.name) + "” is 4 GiB or more");
    }
    const std::vector<Packed> packed = pack_all(entries);
    std::string out;
    std::vector<CentralRecord> central;
    central.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ZipWriteEntry& entry = entries[i];
        if (!packed[i].compressed) return make_error("the compressor failed");
        const std::string& compressed = *packed[i].compressed;
        if (out.size() + 30 + entry.name.size() + compressed.size() >= kMax32) {
            return make_error("the package would be 4 GiB or more");
        }
        CentralRecord record;
        record.name = entry.name;
        record.crc = packed[i].crc;
        record.compressed = static_cast<std::uint32_t>(compressed.size());
        record.size = static_cast<std::uint32_t>(entry.bytes.size());
        record.offset = static_cast<std::uint32_t>(out.size());

        put32(out, 0x04034b50);
        put_entry_fields(out, record);
        out.append(entry.name);
        out.append(compressed);
        central.push_back(record);
    }

    const std::uint64_t central_offset = out.size();
    for (const CentralRecord& record : central) {
        put32(out, 0x02014b50);
        put16(out, kMadeBy);
        put_entry_fields(out, record);
        put16(out, 0);  // comment
        put16(out, 0);  // disk
        put16(out, 0);  // internal attributes
        put32(out, kExternalAttributes);
        put32(out, record.offset);
        out.append(record.name);
    }
    const std::uint64_t central_size = out.size() - central_offset;
    if (out.size() >= kMax32) return make_error("the package would be 4 GiB or more");

    put32(out, 0x06054b50);
    put16(out, 0);  // this disk
    put16(out, 0);  // disk with the central directory
    put16(out, static_cast<std::uint32_t>(central.size()));
    put16(out, static_cast<std::uint32_t>(central.size()));
    put32(out, static_cast<std::uint32_t>(central_size));
    put32(out, static_cast<std::uint32_t>(central_offset));
    put16(out, 0);  // comment
    return out;
}

}  // namespace tavrik
