#include "core/search/text_store.h"

#include <cstring>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>
#include <sys/mman.h>

#include "core/search/search_index.h"

namespace tavrik {

Result<std::shared_ptr<TextStore>> TextStore::create(const std::filesystem::path& folder, std::uint64_t capacity,
                                                     std::uint64_t keep_free) {
    Result<std::unique_ptr<PagedFile>> file = PagedFile::create(folder, capacity, keep_free);
    if (!file) return Error{file.error()};
    return std::make_shared<TextStore>(std::move(file).value());
}

bool TextStore::keep(std::span<SearchEntry* const> entries) {
    if (entries.empty()) return true;
    if (failed_.load(std::memory_order_relaxed)) return false;
    // Each entry: its filter's words, then its text, padded to a multiple of 8 so that the next
    // entry's words are aligned.
    std::size_t total = 0;
    for (const SearchEntry* e : entries) total += e->filter.bits().size_bytes() + (e->text.size() + 7) / 8 * 8;
    std::string bytes;
    bytes.reserve(total);
    for (const SearchEntry* e : entries) {
        const std::span<const std::uint64_t> words = e->filter.bits();
        bytes.append(reinterpret_cast<const char*>(words.data()), words.size_bytes());
        bytes += e->text.view();
        bytes.resize((bytes.size() + 7) / 8 * 8, '\0');
    }
    Result<std::uint64_t> at = file_->append(bytes);
    if (!at) {
        if (!failed_.exchange(true, std::memory_order_relaxed))
            spdlog::warn("Search keeps the notes' texts it reads in memory from here on: {}", at.error());
        return false;
    }
    const char* next = file_->at(*at);
    for (SearchEntry* e : entries) {
        const std::size_t count = e->filter.bits().size();
        e->filter.stored = {reinterpret_cast<const std::uint64_t*>(next), count};
        std::vector<std::uint64_t>().swap(e->filter.words);
        next += count * sizeof(std::uint64_t);
        const std::size_t length = e->text.size();
        e->text.keep_in_store({next, length});
        next += (length + 7) / 8 * 8;
    }
    return true;
}

void TextStore::let_go_of_pages() const {
    const std::uint64_t size = file_->size();
    if (size == 0) return;
    // The mapping is the file's, shared and read-only: dropping its pages loses nothing.
    (void)::madvise(const_cast<char*>(file_->at(0)), size, MADV_DONTNEED);
}

void TextStore::read_ahead() const {
    const MappedRange whole{file_->at(0), static_cast<std::size_t>(file_->size())};
    read_mapped_ahead({&whole, 1});
}

}  // namespace tavrik
