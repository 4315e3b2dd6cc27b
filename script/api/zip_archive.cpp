#include "script/api/zip_archive.h"

#include <zlib.h>

#include <set>

#include "fs/byte_order.h"
#include "script/api/api_support.h"

namespace tavrik::script::api {

namespace {

constexpr std::uint16_t kVersion = 20;
constexpr std::uint16_t kUtf8Names = 0x0800;
constexpr std::uint16_t kDate1980 = 0x0021;

bool zip_name(std::string_view name) {
    if (name.empty() || name.starts_with('/') || name.find_first_of(":\\") != std::string_view::npos) return false;
    // A control character can hide a name's real shape from the person unzipping it.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F) return false;
    for (std::size_t start = 0; start <= name.size();) {
        std::size_t slash = name.find('/', start);
        if (slash == std::string_view::npos) slash = name.size();
        const std::string_view part = name.substr(start, slash - start);
        if (part == ".." || part == ".") return false;
        start = slash + 1;
    }
    return true;
}

std::uint32_t crc_of(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}

// The fields a local header and a central header share, from "version needed" to "extra length".
void common_fields(std::string& out, const ZipEntry& part, std::uint32_t crc) {
    put_le<std::uint16_t>(out, kVersion);
    put_le<std::uint16_t>(out, kUtf8Names);
    put_le<std::uint16_t>(out, 0);  // stored
    put_le<std::uint16_t>(out, 0);  // 00:00
    put_le<std::uint16_t>(out, kDate1980);
    put_le<std::uint32_t>(out, crc);
    put_le<std::uint32_t>(out, static_cast<std::uint32_t>(part.data.size()));
    put_le<std::uint32_t>(out, static_cast<std::uint32_t>(part.data.size()));
    put_le<std::uint16_t>(out, static_cast<std::uint16_t>(part.name.size()));
    put_le<std::uint16_t>(out, 0);
}

}  // namespace

Result<std::string> stored_zip(std::span<const ZipEntry> parts, std::uint64_t max_data_bytes) {
    if (parts.size() > kMaxZipEntries) return make_error("a zip holds at most " + std::to_string(kMaxZipEntries) + " entries");
    std::uint64_t total = 0;
    for (const ZipEntry& p : parts) total += p.data.size();
    if (total > max_data_bytes) return make_error("a zip holds at most " + std::to_string(max_data_bytes / 1'048'576) + " MB");
    std::set<std::string_view> seen;
    for (const ZipEntry& p : parts) {
        if (!zip_name(p.name)) return make_error(curly(p.name) + " isn't a name in a zip");
        if (p.name.size() > 65'535) return make_error("a name in a zip is at most 65535 bytes long");
        if (!seen.insert(p.name).second) return make_error(curly(p.name) + " is in the zip twice");
    }
    std::string out, directory;
    for (const ZipEntry& p : parts) {
        std::uint32_t crc = crc_of(p.data);
        put_le<std::uint32_t>(directory, 0x02014b50);
        put_le<std::uint16_t>(directory, kVersion);  // made by
        common_fields(directory, p, crc);
        put_le<std::uint16_t>(directory, 0);  // comment
        put_le<std::uint16_t>(directory, 0);  // disk
        put_le<std::uint16_t>(directory, 0);  // internal attributes
        put_le<std::uint32_t>(directory, 0);  // external attributes
        put_le<std::uint32_t>(directory, static_cast<std::uint32_t>(out.size()));
        directory += p.name;
        put_le<std::uint32_t>(out, 0x04034b50);
        common_fields(out, p, crc);
        out += p.name;
        out += p.data;
    }
    const auto directory_offset = static_cast<std::uint32_t>(out.size());
    out += directory;
    put_le<std::uint32_t>(out, 0x06054b50);
    put_le<std::uint16_t>(out, 0);
    put_le<std::uint16_t>(out, 0);
    put_le<std::uint16_t>(out, static_cast<std::uint16_t>(parts.size()));
    put_le<std::uint16_t>(out, static_cast<std::uint16_t>(parts.size()));
    put_le<std::uint32_t>(out, static_cast<std::uint32_t>(directory.size()));
    put_le<std::uint32_t>(out, directory_offset);
    put_le<std::uint16_t>(out, 0);
    return out;
}

}  // namespace tavrik::script::api
