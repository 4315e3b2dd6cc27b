#pragma once
// The search corpus's texts and trigram filters kept in paged files in the configuration home
// rather than in the heap: a vault of a million notes holds gigabytes of text, which the system
// pages in while a query reads it and lets go of when memory is wanted. Only for vaults whose
// notes are plain files on this disk anyway; append-only, shared by an index, its copies and
// the scans started from it, and alive while any of them is.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "fs/paged_file.h"
#include "shared/result.h"

namespace tavrik {

struct SearchEntry;

inline constexpr std::uint64_t kTextStoreCapacity = std::uint64_t{64} << 30;
// The files the store spreads its texts over, each taking an even share of the capacity: the
// system writes one file at a time, and a million notes read on every processor would wait on
// one file's writes for most of their read.
inline constexpr std::size_t kTextStoreFiles = 8;
// What the store leaves free on its disk: the vault's own saves come first.
inline constexpr std::uint64_t kTextStoreKeepsFree = std::uint64_t{2} << 30;

class TextStore {
public:
    static Result<std::shared_ptr<TextStore>> create(const std::filesystem::path& folder,
                                                     std::uint64_t capacity = kTextStoreCapacity,
                                                     std::uint64_t keep_free = kTextStoreKeepsFree);
    explicit TextStore(std::vector<std::unique_ptr<PagedFile>> files) : files_(std::move(files)) {}

    // Copies each entry's text and filter into the store, then points the entry at the copies
    // and frees its own; a text the store holds already stays where it is. False, with every
    // entry left as it was, when the store can't take them; it takes none after that. Safe from
    // any thread; the entries are the caller's.
    bool keep(std::span<SearchEntry* const> entries);
    // Copies `room` into the store in one append and points each of the texts, views of it, at
    // its copy. False, with the views left as they were, when the store can't take them. Safe
    // from any thread.
    bool keep_texts(std::string_view room, std::span<std::string_view> texts);
    // Whether the bytes at `p` lie in the store.
    bool holds(const char* p) const;
    std::uint64_t bytes() const;
    // Unmaps the pages a search read in: they stay in the system's cache and come back, from
    // there, when read again, but no longer count as this process's memory. Safe from any thread.
    void let_go_of_pages() const;
    // Asks the system to read what the store holds into its cache ahead of a search, in large
    // reads rather than a page at a time as a query over it would. Returns once asked, which may
    // take a while for a large store: a worker's call. Changes nothing the store holds.
    void read_ahead() const;

private:
    // Where the bytes now lie in the next file; none when it can't take them, and the store
    // takes nothing after that.
    const char* append(std::string_view bytes);

    std::vector<std::unique_ptr<PagedFile>> files_;
    // The file the next batch goes to: batches kept at once go to different files.
    std::atomic<std::size_t> next_file_{0};
    std::atomic<bool> failed_{false};
};

}  // namespace tavrik
