#include "core/search/text_store.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>
#include <sys/mman.h>

#include "core/search/search_index.h"

namespace tavrik {

Result<std::shared_ptr<TextStore>> TextStore::create(const std::filesystem::path& folder, std::uint64_t capacity,
                                                     std::uint64_t keep_free) {
    std::vector<std::unique_ptr<PagedFile>> files;
    files.reserve(kTextStoreFiles);
    for (std::size_t i = 0; i < kTextStoreFiles; ++i) {
        Result<std::unique_ptr<PagedFile>> file = PagedFile::create(
            folder, std::max<std::uint64_t>(capacity / kTextStoreFiles, 8), keep_free);
        if (!file) return Error{file.error()};
        files.push_back(std::move(file).value());
    }
    return std::make_shared<TextStore>(std::move(files));
}

std::uint64_t TextStore::bytes() const {
    std::uint64_t total = 0;
    for (const auto& file : files_) total += file->size();
    return total;
}

bool TextStore::holds(const char* p) const {
    return std::any_of(files_.begin(), files_.end(), [&](const auto& file) { return file->holds(p); });
}

namespace {

std::size_t padded(std::size_t size) { return (size + 7) / 8 * 8; }

}  // namespace

const char* TextStore::append(std::string_view bytes) {
    PagedFile& file = *files_[next_file_.fetch_add(1, std::memory_order_relaxed) % files_.size()];
    Result<std::uint64_t> at = file.append(bytes);
    if (!at) {
        if (!failed_.exchange(true, std::memory_order_relaxed))
            spdlog::warn("Search keeps the notes' texts it reads in memory from here on: {}", at.error());
        return nullptr;
    }
    return file.at(*at);
}

bool TextStore::keep(std::span<SearchEntry* const> entries) {
    if (entries.empty()) return true;
    if (failed_.load(std::memory_order_relaxed)) return false;
    // Each entry: its filter's words, then its text unless the store holds it already, padded to
    // a multiple of 8 so that the next entry's words are aligned.
    std::vector<bool> copied(entries.size());
    std::size_t total = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SearchEntry* e = entries[i];
        copied[i] = !e->text.stored() || e->text.empty() || !holds(e->text.data());
        total += e->filter.bits().size_bytes() + (copied[i] ? padded(e->text.size()) : 0);
    }
    std::string bytes;
    bytes.reserve(total);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const SearchEntry* e = entries[i];
        const std::span<const std::uint64_t> words = e->filter.bits();
        bytes.append(reinterpret_cast<const char*>(words.data()), words.size_bytes());
        if (!copied[i]) continue;
        bytes += e->text.view();
        bytes.resize(padded(bytes.size()), '\0');
    }
    if (bytes.empty()) return true;
    const char* next = append(bytes);
    if (!next) return false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SearchEntry* e = entries[i];
        const std::size_t count = e->filter.bits().size();
        e->filter.stored = {reinterpret_cast<const std::uint64_t*>(next), count};
        std::vector<std::uint64_t>().swap(e->filter.words);
        next += count * sizeof(std::uint64_t);
        if (!copied[i]) continue;
        const std::size_t length = e->text.size();
        e->text.keep_in_store({next, length});
        next += padded(length);
    }
    return true;
}

bool TextStore::keep_texts(std::string_view room, std::span<std::string_view> texts) {
    if (failed_.load(std::memory_order_relaxed)) return false;
    if (room.empty()) {
        std::fill(texts.begin(), texts.end(), std::string_view());
        return true;
    }
    const char* copy = append(room);
    if (!copy) return false;
    for (std::string_view& text : texts) text = {copy + (text.data() - room.data()), text.size()};
    return true;
}

void TextStore::let_go_of_pages() const {
    for (const auto& file : files_) {
        const std::uint64_t size = file->size();
        // The mapping is the file's, shared and read-only: dropping its pages loses nothing.
        if (size > 0) (void)::madvise(const_cast<char*>(file->at(0)), size, MADV_DONTNEED);
    }
}

void TextStore::read_ahead() const {
    std::vector<MappedRange> wholes;
    for (const auto& file : files_) wholes.push_back({file->at(0), static_cast<std::size_t>(file->size())});
    read_mapped_ahead(wholes);
}

}  // namespace tavrik
