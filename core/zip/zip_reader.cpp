#include "core/zip/zip_reader.h"

#include <zip.h>

#include <algorithm>
#include <memory>
#include <set>

#include "shared/quote.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

using Problems = std::vector<std::string>;

constexpr std::uint32_t kLinkBits = 0120000;

std::string too_many(std::uint64_t count, const ZipReadLimits& limits) {
    return "it has " + std::to_string(count) + " files; a package holds at most " + std::to_string(limits.entries_named);
}

Problems one(std::string problem) { return Problems{std::move(problem)}; }

std::string unreadable(std::string_view why) { return "it isn't a package tavrik can read: " + std::string(why); }

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

bool is_folder_name(std::string_view name) {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
}

// Reads at most `cap` bytes of the entry; libzip's error text on failure.
std::variant<std::string, std::string> read_entry(zip_t* archive, zip_uint64_t index, std::uint64_t cap,
                                                  std::uint64_t declared) {
    std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive, index, 0));
    if (!file) return std::variant<std::string, std::string>(std::in_place_index<1>, zip_strerror(archive));
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(std::min(declared, cap)));
    char buffer[1 << 16];
    while (bytes.size() < cap) {
        const auto want = std::min<std::uint64_t>(sizeof buffer, cap - bytes.size());
        const zip_int64_t got = zip_fread(file.get(), buffer, want);
        if (got < 0) {
            return std::variant<std::string, std::string>(std::in_place_index<1>,
                                                          zip_error_strerror(zip_file_get_error(file.get())));
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return std::variant<std::string, std::string>(std::in_place_index<0>, std::move(bytes));
}

// Names that are a file and also a folder of another entry. (libzip itself refuses a name
// stored twice when it checks consistency.)
void check_file_folder_names(const std::vector<std::string>& files, const std::vector<std::string>& folders,
                             Problems& problems) {
    std::set<std::string_view> folder_paths;
    for (const std::string& folder : folders) {
        std::string_view path = folder;
        while (is_folder_name(path)) path.remove_suffix(1);
        if (!path.empty()) folder_paths.insert(path);
    }
    for (const std::string& name : files) {
        for (std::size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
            folder_paths.insert(std::string_view(name).substr(0, slash));
        }
    }
    std::set<std::string_view> reported;
    for (const std::string& name : files) {
        if (folder_paths.count(name) && reported.insert(name).second) {
            problems.push_back(curly_quoted(lossy_utf8(name)) + " is both a file and a folder");
        }
    }
}

std::uint32_t little_endian(std::string_view bytes, std::size_t at, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Before libzip reads the central directory: the archive must end with exactly one end
// record whose comment reaches the end of the file and holds no other end record, so that
// no reader can take a different one, right after the central directory; its entry count is held against the limit here, so
// that a huge directory isn't even parsed.
std::optional<std::string> end_record_problem(std::string_view archive, const ZipReadLimits& limits) {
    constexpr std::size_t kEndSize = 22;
    constexpr std::string_view kEndSignature("PK\x05\x06", 4);
    if (archive.size() < kEndSize) return unreadable("Not a zip archive");
    const std::size_t lowest = archive.size() > kEndSize + 0xFFFF ? archive.size() - kEndSize - 0xFFFF : 0;
    std::optional<std::size_t> found;
    for (std::size_t at = archive.size() - kEndSize + 1; at-- > lowest;) {
        if (archive.substr(at, 4) != kEndSignature) continue;
        if (at + kEndSize + little_endian(archive, at + 20, 2) != archive.size()) continue;
        if (found) return unreadable("it has more than one end record");
        found = at;
    }
    if (!found) return unreadable("Not a zip archive");
    if (archive.substr(*found + kEndSize).find(kEndSignature) != std::string_view::npos) {
        return unreadable("it has more than one end record");
    }
    // The central directory ends where the end record starts: readers that take its offset
    // from the start of the file and readers that take it back from the end record agree.
    const std::uint32_t directory_size = little_endian(archive, *found + 12, 4);
    const std::uint32_t directory_offset = little_endian(archive, *found + 16, 4);
    if (directory_size != 0xFFFFFFFF && directory_offset != 0xFFFFFFFF &&
        std::uint64_t{directory_offset} + directory_size != *found) {
        return unreadable("its directory isn't where its end record says");
    }
    const std::uint32_t count = little_endian(archive, *found + 10, 2);
    if (count != 0xFFFF && count > limits.max_entries) return too_many(count, limits);
    return std::nullopt;
}

}  // namespace

ZipEntriesOrProblems read_zip(std::string_view archive_bytes, const ZipReadLimits& limits, const ZipNameCheck& check) {
    if (archive_bytes.size() > limits.max_archive_bytes) {
        return one("it's larger than " + std::to_string(limits.max_archive_bytes >> 20) +
                   " MiB, more than a package file may be");
    }
    if (auto problem = end_record_problem(archive_bytes, limits)) return one(std::move(*problem));
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(archive_bytes.data(), archive_bytes.size(), 0, &error);
    if (!source) {
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        return one(unreadable(why));
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error));
    if (!archive) {
        zip_source_free(source);
        std::string why = zip_error_code_zip(&error) == ZIP_ER_EXISTS ? "a name is in it more than once"
                                                                      : zip_error_strerror(&error);
        zip_error_fini(&error);
        return one(unreadable(why));
    }
    zip_error_fini(&error);

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0) return one(unreadable(zip_strerror(archive.get())));
    if (static_cast<std::uint64_t>(count) > limits.max_entries) {
        return one(too_many(static_cast<std::uint64_t>(count), limits));
    }

    std::vector<ZipFileEntry> files;
    std::vector<std::string> file_names;
    std::vector<std::string> folder_names;
    Problems problems;
    std::uint64_t total = 0;
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), index, ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME)) {
            return one(unreadable(zip_strerror(archive.get())));
        }
        const std::string name = stat.name;
        const std::uint64_t declared = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;

        if (is_folder_name(name)) {
            if (declared != 0) problems.push_back(curly_quoted(lossy_utf8(name)) + " is a folder with something in it");
            folder_names.push_back(name);
            continue;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive.get(), index, 0, &system, &attributes) != 0) {
            return one(unreadable(zip_strerror(archive.get())));
        }
        // The upper half holds a Unix mode whoever wrote it; a link is refused from any system.
        if (((attributes >> 16) & kLinkBits) == kLinkBits) {
            problems.push_back(curly_quoted(lossy_utf8(name)) + " is a link; a package holds only files");
            file_names.push_back(name);
            continue;
        }
        file_names.push_back(name);
        if (!is_safe_entry_path(name)) {
            problems.push_back(curly_quoted(lossy_utf8(name)) + " isn't a path inside the plugin's folder");
            continue;
        }
        if (check) {
            if (auto problem = check(name)) {
                problems.push_back(std::move(*problem));
                continue;
            }
        }
        const std::uint64_t left = limits.max_unpacked - std::min(total, limits.max_unpacked);
        auto read = read_entry(archive.get(), index, left + 1, declared);
        if (read.index() == 1) return one(unreadable(std::get<1>(read)));
        std::string bytes = std::move(std::get<0>(read));
        total += bytes.size();
        if (total > limits.max_unpacked) {
            return one("it unpacks to more than " + std::to_string(limits.max_unpacked >> 20) + " MiB");
        }
        files.push_back({name, std::move(bytes), attributes >> 16});
    }
    check_file_folder_names(file_names, folder_names, problems);
    if (!problems.empty()) return problems;
    return files;
}

}  // namespace tavrik
