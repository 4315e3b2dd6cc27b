#include "fs/fs.h"

namespace tavrik {

std::uint64_t unix_nanos(FsTime time) {
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
}

FsResult<FsMeta> Fs::read_with_meta(std::string_view path, std::string& bytes, std::uint64_t max_bytes,
                                    bool read_offline) {
    bytes.clear();
    auto meta = metadata(path);
    if (!meta) return meta;
    if (meta->offline && !read_offline) return meta;
    if (meta->len > max_bytes) return larger_than(path, max_bytes);
    auto read_bytes = read(path);
    if (!read_bytes) return std::move(read_bytes).take_fs_error();
    if (read_bytes->size() > max_bytes) return larger_than(path, max_bytes);
    bytes = std::move(*read_bytes);
    return meta;
}

void Fs::read_each_with_meta(std::span<const std::string_view> paths, std::uint64_t max_bytes, const EachRead& take,
                             bool read_offline) {
    std::string bytes;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        FsResult<FsMeta> meta = read_with_meta(paths[i], bytes, max_bytes, read_offline);
        take(i, std::move(meta), bytes);
    }
}

std::vector<FsResult<FsMeta>> Fs::metadata_in(std::string_view folder, std::span<const std::string_view> names) {
    std::vector<FsResult<FsMeta>> out;
    out.reserve(names.size());
    std::string path;
    for (std::string_view name : names) {
        path.assign(folder);
        if (!folder.empty()) path += '/';
        path += name;
        out.push_back(metadata(path));
    }
    return out;
}

FsResult<void> Fs::rename_new(std::string_view from, std::string_view) {
    return fs_other("can't move " + std::string(from) + " without the risk of replacing what is at its new place");
}

}  // namespace tavrik
