#include "core/search/file_matches.h"

#include <algorithm>
#include <chrono>

#include "core/search/text_store.h"
#include "core/vault/path_compare.h"
#include "core/vault/text_file.h"
#include "fs/disk_file.h"
#include "fs/fs.h"
#include "fs/vault_path.h"

namespace tavrik {

namespace {

// A keep that took this long waited for the system to write what it holds back: a busy
// processor's pauses are a scheduler tick or two.
constexpr std::chrono::milliseconds kKeepWaitedOnTheDisk{10};

// The vault paths of `notes`, with their places, leaving out any outside the vault.
struct NoteReads {
    std::vector<std::string> paths;
    std::vector<std::size_t> places;
};

NoteReads note_reads(const Fs& fs, std::span<const std::filesystem::path> notes, std::span<const std::size_t> places) {
    NoteReads reads;
    reads.paths.reserve(places.size());
    reads.places.reserve(places.size());
    for (const std::size_t at : places) {
        if (std::optional<std::string> path = vault_path_of(fs.root(), notes[at])) {
            reads.paths.push_back(std::move(*path));
            reads.places.push_back(at);
        }
    }
    return reads;
}

// Each note of `places` read in turn, `take(place, entry, meta)` called with an entry holding
// its stem and, lent, its text, and the metadata of the opening it was read through.
template <typename Take>
void read_note_entries(Fs& fs, std::span<const std::filesystem::path> notes, std::span<const std::size_t> places,
                       Take&& take) {
    const NoteReads reads = note_reads(fs, notes, places);
    std::vector<std::string_view> paths(reads.paths.begin(), reads.paths.end());
    SearchEntry entry;
    read_texts_with_meta(fs, paths, kMaxFileReadBytes, [&](std::size_t i, FsResult<FsMeta> meta, std::string& text) {
        if (!meta.ok()) return;
        const std::size_t at = reads.places[i];
        entry.stem = search_stem(notes[at].native());
        // A view of the read's own buffer: the entry is done with before the next read.
        entry.text.keep_in_store(text);
        take(at, entry, meta.value());
    });
}

}  // namespace

std::vector<ScanMatch> match_note_files(Fs& fs, std::span<const std::filesystem::path> notes, std::size_t first,
                                        std::size_t count, const SearchQuery& query,
                                        const std::optional<std::string>& vault_root, KeptReads* kept,
                                        bool keep_new) {
    std::vector<ScanMatch> found;
    if (query.terms.empty() && query.filters.empty()) return found;
    std::vector<std::size_t> places(std::min(count, notes.size() - std::min(first, notes.size())));
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = first + i;
    const auto check = [&](std::size_t at, const SearchEntry& entry) {
        if (!query.filters.empty()) {
            const std::string key = path_key(notes[at].native());
            const bool passes = std::all_of(query.filters.begin(), query.filters.end(), [&](const QueryFilter& f) {
                return filter_matches(f, key, vault_root, entry);
            });
            if (!passes) return;
        }
        if (auto s = score_unlinked(query.terms, entry)) found.push_back({s->score, s->matches, at});
    };
    const auto check_read = [&](std::size_t at, const SearchEntry& entry, const FsMeta&) { check(at, entry); };
    const bool in_store = kept && kept->store && !places.empty() && first + places.size() <= kept->reads.size();
    const std::span<KeptRead> reads =
        in_store ? std::span<KeptRead>(kept->reads.data() + first, places.size()) : std::span<KeptRead>();
    if (in_store && reads.front().state != KeptRead::State::not_kept) {
        // Kept whole when it was first read: checked in the store.
        SearchEntry entry;
        for (std::size_t i = 0; i < reads.size(); ++i) {
            if (reads[i].state != KeptRead::State::kept) continue;
            entry.stem = search_stem(notes[first + i].native());
            entry.text.keep_in_store(reads[i].text);
            check(first + i, entry);
        }
        return found;
    }
    if (!in_store || !keep_new || !kept->keeping.load(std::memory_order_relaxed)) {
        read_note_entries(fs, notes, places, check_read);
        return found;
    }
    // Each text also put in a room, kept in the store together once the part is read; a note
    // not read is no entry.
    std::vector<KeptRead> read(places.size(), KeptRead{.state = KeptRead::State::unreadable});
    // Where each text lies in the room.
    std::vector<std::pair<std::size_t, std::size_t>> spans(places.size());
    std::string room;
    room.reserve(std::size_t{1} << 20);
    const auto began = std::chrono::steady_clock::now();
    read_note_entries(fs, notes, places, [&](std::size_t at, const SearchEntry& entry, const FsMeta& meta) {
        KeptRead& r = read[at - first];
        r.state = KeptRead::State::kept;
        r.time = meta_time(meta);
        spans[at - first] = {room.size(), entry.text.size()};
        room += entry.text.view();
        check(at, entry);
    });
    std::vector<std::string_view> texts;
    texts.reserve(read.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        if (read[i].state == KeptRead::State::kept)
            texts.push_back(std::string_view(room).substr(spans[i].first, spans[i].second));
    }
    const auto was_read = std::chrono::steady_clock::now();
    const bool stored = kept->store->keep_texts(room, texts);
    // A keep slower than the read, and longer than a busy machine's pause, waited on the disk's
    // writes: the parts after it are read again for the corpus instead.
    const auto keeping_took = std::chrono::steady_clock::now() - was_read;
    if (keeping_took > was_read - began && keeping_took > kKeepWaitedOnTheDisk)
        kept->keeping.store(false, std::memory_order_relaxed);
    // A store that takes no more leaves the part to be read again for the corpus.
    if (!stored) return found;
    for (std::size_t i = 0, t = 0; i < read.size(); ++i) {
        if (read[i].state == KeptRead::State::kept) read[i].text = texts[t++];
        reads[i] = read[i];
    }
    return found;
}

ScanHits rank_file_matches(Fs& fs, std::span<const std::filesystem::path> notes, const SearchQuery& query,
                           std::vector<ScanMatch> matches, const LinkCounts& counts, std::size_t limit,
                           std::size_t processors) {
    add_link_points(matches, counts, processors,
                    [&](const ScanMatch& m) { return search_stem(notes[m.at].native()); });
    const std::size_t head =
        order_best_matches(matches, limit, [&](const ScanMatch& m) -> const std::string& { return notes[m.at].native(); });
    matches.resize(head);
    // The best read again, in their order, for what the hits show of them.
    std::vector<std::size_t> places;
    places.reserve(head);
    for (const ScanMatch& m : matches) places.push_back(m.at);
    std::vector<std::pair<std::string, SearchEntry>> entries;
    entries.reserve(head);
    std::vector<ScanMatch> best;
    best.reserve(head);
    std::size_t next = 0;
    read_note_entries(fs, notes, places, [&](std::size_t at, const SearchEntry& entry, const FsMeta&) {
        while (next < matches.size() && matches[next].at != at) ++next;
        if (next == matches.size()) return;
        SearchEntry kept;
        kept.stem = entry.stem;
        kept.text = EntryText(std::string(entry.text.view()));
        entries.emplace_back(notes[at].native(), std::move(kept));
        best.push_back({matches[next].score, matches[next].matches, entries.size() - 1});
        ++next;
    });
    return scan_hits_of(entries, query, best);
}

}  // namespace tavrik
