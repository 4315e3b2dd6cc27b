#include "app/frame/regions/search_corpus.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

#include "app/process/repaint_waker.h"
#include "core/search/file_matches.h"
#include "core/search/search_chunks.h"
#include "core/search/text_store.h"
#include "core/vault/note_path.h"
#include "fs/fs.h"
#include "shared/processors.h"
#include "shared/fault_seam.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace tavrik {
namespace {

// How long a first search waits for a query, once open, before it builds its corpus alone: a
// first key mostly comes within it, and a longer wait would hold back the corpus that answers a
// query typed later.
constexpr std::chrono::milliseconds kQueryAwaited{1500};

// Entries whose texts a search reads in the store (about 25 MB of notes) before it lets go of
// the store's pages: read through its mapping, a million notes' texts would be gigabytes more
// of this process's memory.
constexpr std::size_t kPagesKeptFor = 8192;

}  // namespace

ScanBasis search_scan_basis(const SearchIndex& index) {
    ScanBasis basis;
    basis.times = index.entry_times();
    basis.stored = index.stored_filters();
    basis.read_stored = index.stored_filters_reader();
    basis.store = index.text_store();
    return basis;
}

SearchScanResult build_search_corpus(Fs& fs, const std::vector<std::filesystem::path>& notes, ScanBasis starting,
                                     std::size_t threads, const ScanPartSeen& each_part) {
    return scan_search_entries(fs, notes, std::move(starting), threads, each_part);
}

std::size_t corpus_read_threads(bool first_read, std::size_t processors) {
    processors = std::max<std::size_t>(processors, 1);
    return first_read || processors == 1 ? processors : processors - 1;
}

void SearchAhead::ask(Ask ask) {
    {
        std::lock_guard hold(lock_);
        if (ask == ask_) return;
        ask_ = std::move(ask);
        ++serial_;
    }
    changed_.notify_all();
}

void SearchAhead::close() {
    {
        std::lock_guard hold(lock_);
        closed_ = true;
    }
    changed_.notify_all();
}

bool SearchAhead::closed() const {
    std::lock_guard hold(lock_);
    return closed_;
}

std::pair<SearchAhead::Ask, std::uint64_t> SearchAhead::asked() const {
    std::lock_guard hold(lock_);
    return {ask_, serial_};
}

std::uint64_t SearchAhead::serial() const {
    std::lock_guard hold(lock_);
    return serial_;
}

void SearchAhead::answer(Answer answer) {
    std::lock_guard hold(lock_);
    answer_ = std::move(answer);
}

bool SearchAhead::answer_once(std::uint64_t serial, Answer answer) {
    std::lock_guard hold(lock_);
    if (serial != serial_ || answered_once_ == serial) return false;
    answered_once_ = serial;
    answer_ = std::move(answer);
    return true;
}

bool SearchAhead::answered_once(std::uint64_t serial) const {
    std::lock_guard hold(lock_);
    return answered_once_ == serial;
}

bool SearchAhead::answer_whole(std::uint64_t serial, Answer answer) {
    std::lock_guard hold(lock_);
    if (serial != serial_) return false;
    answered_once_ = serial;
    answered_whole_ = serial;
    answer_ = std::move(answer);
    return true;
}

bool SearchAhead::answered_whole(std::uint64_t serial) const {
    std::lock_guard hold(lock_);
    return answered_whole_ == serial;
}

bool SearchAhead::wait_for_query(std::chrono::milliseconds most, const std::function<bool()>& gone) {
    const auto until = std::chrono::steady_clock::now() + most;
    std::unique_lock hold(lock_);
    for (;;) {
        if (closed_) return false;
        if (!ask_.query.empty()) return true;
        // No search open to type in (an ask with no room for hits): none is coming.
        if (ask_.limit == 0) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) return false;
        hold.unlock();
        if (gone && gone()) return false;
        hold.lock();
        // The receiver going away wakes nobody: it is looked at between waits.
        changed_.wait_for(hold, std::min<std::chrono::steady_clock::duration>(until - now, std::chrono::milliseconds(20)));
    }
}

std::optional<SearchAhead::Answer> SearchAhead::take_answer() {
    std::lock_guard hold(lock_);
    std::optional<Answer> taken = std::move(answer_);
    answer_.reset();
    return taken;
}

bool answer_from_files(Fs& fs, std::span<const std::filesystem::path> notes, SearchAhead& ahead,
                       const LinkCounts& counts, std::size_t processors, const std::function<bool()>& gone,
                       std::chrono::milliseconds wait, const std::function<void()>& answered,
                       KeptReads* kept) {
    if (!ahead.wait_for_query(wait, gone)) return false;
    if (kept && kept->store) kept->reads.assign(notes.size(), KeptRead{});
    const auto stop = [&] { return ahead.closed() || (gone && gone()) || ahead.asked().first.query.empty(); };
    const std::size_t threads = std::clamp<std::size_t>(processors, 1, kScanThreads);
    const std::size_t parts = (notes.size() + kScanPart - 1) / kScanPart;
    std::vector<PartMatches> read(parts);
    std::atomic<bool> stopped{false};
    // The ask whose first hits a part has taken on: one part ranks them, not every part at once.
    std::atomic<std::uint64_t> first_hits_of{0};
    // The matches of the parts checked so far for one ask: a rare word's first hits come once
    // those parts hold as many as the ask wants, not once one part alone does.
    std::mutex gathered_lock;
    std::uint64_t gathered_of = 0;
    std::vector<ScanMatch> gathered;
    // A part's matches for the ask as it is now; its texts kept as it is read when `keep` says
    // so, and checked in the store when they were kept.
    const auto check_part = [&](std::size_t p, const SearchAhead::Ask& ask, std::uint64_t serial,
                                const SearchQuery& query, bool keep) {
        const std::size_t first = p * kScanPart;
        PartMatches& part = read[p];
        part.entries = std::min(kScanPart, notes.size() - first);
        part.matches = match_note_files(fs, notes, first, part.entries, query, ask.vault_root, kept, keep);
        part.serial = serial;
    };
    run_search_chunks(parts, threads, [&](std::size_t p) {
        if (stopped.load(std::memory_order_relaxed)) return;
        if (stop()) {
            stopped.store(true, std::memory_order_relaxed);
            return;
        }
        const auto [ask, serial] = ahead.asked();
        const SearchQuery query = parse_query(ask.query);
        // The parts read before the first hits are out are not kept: keeping the texts makes
        // their read nearly half as long again, which a rare word's first hits would wait for.
        // The corpus reads those few again.
        check_part(p, ask, serial, query,
                   ask.limit == 0 || first_hits_of.load() == serial || ahead.answered_once(serial));
        // A common word shows some hits long before every note is read, a rare one once the
        // parts read so far hold enough.
        if (ask.limit == 0 || ahead.answered_once(serial) || first_hits_of.load() == serial) return;
        std::vector<ScanMatch> first;
        {
            std::lock_guard hold(gathered_lock);
            if (gathered_of != serial) {
                gathered_of = serial;
                gathered.clear();
            }
            gathered.insert(gathered.end(), read[p].matches.begin(), read[p].matches.end());
            if (gathered.size() < ask.limit || first_hits_of.exchange(serial) == serial) return;
            first = std::exchange(gathered, {});
        }
        static const LinkCounts kNoLinks;
        ScanHits hits = rank_file_matches(fs, notes, query, std::move(first), kNoLinks, ask.limit, 1);
        if (hits.hits.size() == ask.limit && ahead.answer_once(serial, {ask.query, std::move(hits), false}) && answered)
            answered();
    });
    if (stopped.load()) return false;
    for (;;) {
        if (stop()) return false;
        const auto [ask, serial] = ahead.asked();
        const SearchQuery query = parse_query(ask.query);
        // The parts read while an earlier ask was typed are read again for this one.
        std::vector<std::size_t> left;
        for (std::size_t p = 0; p < parts; ++p)
            if (read[p].serial != serial) left.push_back(p);
        run_search_chunks(left.size(), threads, [&](std::size_t c) {
            if (ahead.serial() == serial && !stop()) check_part(left[c], ask, serial, query, true);
        });
        // Those checked in the store were read through its mapping.
        if (kept && kept->store && !left.empty()) kept->store->let_go_of_pages();
        if (!std::all_of(read.begin(), read.end(), [&](const PartMatches& part) { return part.serial == serial; }))
            continue;
        std::size_t found = 0;
        for (const PartMatches& part : read) found += part.matches.size();
        std::vector<ScanMatch> all;
        all.reserve(found);
        for (const PartMatches& part : read) all.insert(all.end(), part.matches.begin(), part.matches.end());
        ScanHits hits = rank_file_matches(fs, notes, query, std::move(all), counts, ask.limit, processors);
        if (ahead.answer_whole(serial, {ask.query, std::move(hits), true})) {
            if (answered) answered();
            return true;
        }
    }
}

bool answer_first_hits(const SearchScanResult& corpus, SearchAhead& ahead, std::size_t processors,
                       const std::function<bool()>& gone) {
    for (;;) {
        auto [ask, serial] = ahead.asked();
        if (ask.query.empty() || (gone && gone())) return false;
        // Answered from a part while the notes were read.
        if (ahead.answered_once(serial)) return true;
        const auto stop = [&] { return ahead.serial() != serial || (gone && gone()); };
        std::optional<ScanHits> hits =
            scan_first_hits(corpus.entries, ask.query, ask.vault_root, ask.limit, processors, stop);
        if (!hits) continue;
        ahead.answer({std::move(ask.query), std::move(*hits)});
        return true;
    }
}

bool first_hits_in_part(std::span<const std::pair<std::string, SearchEntry>> part, SearchAhead& ahead) {
    auto [ask, serial] = ahead.asked();
    if (ask.query.empty() || ask.limit == 0 || ahead.closed() || ahead.answered_once(serial)) return false;
    std::optional<ScanHits> hits = scan_first_hits(part, ask.query, ask.vault_root, ask.limit, 1,
                                                   [&] { return ahead.serial() != serial; });
    // A part with fewer leaves them to the check of the whole corpus once it is read.
    if (!hits || hits->hits.size() < ask.limit) return false;
    return ahead.answer_once(serial, {std::move(ask.query), std::move(*hits), false});
}

void match_part_as_read(ScanEntries part, SearchAhead& ahead, PartMatches& out) {
    out.entries = part.size();
    auto [ask, serial] = ahead.asked();
    // An ask the files answered whole needs no look at the corpus.
    if (ask.query.empty() || ahead.closed() || ahead.answered_whole(serial)) return;
    std::optional<std::vector<ScanMatch>> matches = match_scan_entries(
        part, parse_query(ask.query), ask.vault_root, 1, [&] { return ahead.serial() != serial || ahead.closed(); });
    if (!matches) return;
    out.matches = std::move(*matches);
    out.serial = serial;
}

bool parts_matched_for(std::span<const PartMatches> parts, std::uint64_t serial) {
    return std::all_of(parts.begin(), parts.end(),
                       [&](const PartMatches& part) { return part.entries == 0 || part.serial == serial; });
}

std::optional<std::vector<ScanMatch>> corpus_matches(ScanEntries corpus, std::span<const PartMatches> parts,
                                                     std::uint64_t serial, const SearchQuery& query,
                                                     const std::optional<std::string>& vault_root,
                                                     std::size_t processors, const std::function<bool()>& stop,
                                                     const std::function<void()>& between) {
    std::size_t read = 0;
    for (const PartMatches& part : parts) read += part.entries;
    if (parts.empty() || read != corpus.size())
        return match_scan_entries(corpus, query, vault_root, processors, stop, between);
    // Where each part's entries begin, and the parts left to check.
    std::vector<std::size_t> begins(parts.size());
    std::vector<std::size_t> left;
    for (std::size_t p = 0, at = 0; p < parts.size(); at += parts[p].entries, ++p) {
        begins[p] = at;
        if (parts[p].entries > 0 && parts[p].serial != serial) left.push_back(p);
    }
    std::vector<std::optional<std::vector<ScanMatch>>> checked(left.size());
    const std::size_t threads = std::clamp<std::size_t>(processors, 1, kScanThreads);
    for (std::size_t from = 0; from < left.size(); from += threads) {
        if (stop()) return std::nullopt;
        const std::size_t round = std::min(threads, left.size() - from);
        run_search_chunks(round, threads, [&](std::size_t c) {
            const std::size_t p = left[from + c];
            checked[from + c] = match_scan_entries(corpus.subspan(begins[p], parts[p].entries), query, vault_root, 1, stop);
        });
        if (between) between();
    }
    std::size_t found_count = 0;
    for (const PartMatches& part : parts) found_count += part.matches.size();
    for (const auto& found : checked) found_count += found ? found->size() : 0;
    std::vector<ScanMatch> all;
    all.reserve(found_count);
    for (std::size_t p = 0, next_left = 0; p < parts.size(); ++p) {
        const bool now = next_left < left.size() && left[next_left] == p;
        if (now && !checked[next_left]) return std::nullopt;
        const std::vector<ScanMatch>& found = now ? *checked[next_left++] : parts[p].matches;
        for (ScanMatch match : found) {
            match.at += begins[p];
            all.push_back(match);
        }
    }
    return all;
}

bool corpus_is_whole_index(const SearchScanResult& corpus, bool index_was_empty) {
    return index_was_empty || corpus.entries.size() == corpus.paths.size();
}

bool answer_whole_query(const SearchScanResult& corpus, SearchAhead& ahead, std::size_t processors,
                        const std::function<bool()>& gone, const LinkCounts& links,
                        std::span<const PartMatches> read) {
    // The texts read are let go of every so often: a million notes' would be gigabytes more
    // of this process's memory.
    std::size_t since_let_go = 0;
    const auto let_go = [&] {
        since_let_go += kScanHitsPart * std::clamp<std::size_t>(processors, 1, kScanThreads);
        if (since_let_go < kPagesKeptFor || !corpus.basis.store) return;
        corpus.basis.store->let_go_of_pages();
        since_let_go = 0;
    };
    for (;;) {
        auto [ask, serial] = ahead.asked();
        if (ask.query.empty() || ahead.closed() || (gone && gone())) return false;
        const auto stop = [&] { return ahead.serial() != serial || ahead.closed() || (gone && gone()); };
        const SearchQuery query = parse_query(ask.query);
        std::optional<std::vector<ScanMatch>> matches =
            corpus_matches(corpus.entries, read, serial, query, ask.vault_root, processors, stop, let_go);
        if (corpus.basis.store) corpus.basis.store->let_go_of_pages();
        if (!matches) continue;
        ScanHits hits = rank_scan_matches(corpus.entries, query, std::move(*matches), links, ask.limit, processors);
        ahead.answer({std::move(ask.query), std::move(hits), true});
        return true;
    }
}

bool continue_note_listing(const std::vector<VaultTreeNode>& nodes, NoteListing& listing, std::size_t budget) {
    std::vector<std::size_t>& at = listing.at;
    if (at.empty()) return true;
    // The folder at each level below the root, found again from the positions on every call.
    std::vector<const std::vector<VaultTreeNode>*> levels{&nodes};
    for (std::size_t depth = 0; depth + 1 < at.size(); ++depth) {
        const std::vector<VaultTreeNode>& level = *levels.back();
        if (at[depth] >= level.size() || !level[at[depth]].children) {
            at.resize(depth + 1);
            ++at[depth];
            break;
        }
        levels.push_back(&*level[at[depth]].children);
    }
    for (std::size_t looked = 0; looked < budget;) {
        const std::vector<VaultTreeNode>& level = *levels.back();
        std::size_t& i = at.back();
        if (i >= level.size()) {
            levels.pop_back();
            at.pop_back();
            if (at.empty()) return true;
            ++at.back();
            continue;
        }
        const VaultTreeNode& node = level[i];
        ++looked;
        if (node.children) {
            levels.push_back(&*node.children);
            at.push_back(0);
            continue;
        }
        if (!node.unreadable && is_note_path(node.path.native())) {
            if (listing.notes) {
                listing.notes->push_back({node.path.native(), node.name});
            } else {
                listing.paths.push_back(node.path.native());
            }
        }
        ++i;
    }
    return false;
}

void search_job(SearchJobStart start, Sender<SearchScanResult> sender, std::shared_ptr<RepaintWaker> waker) {
    // Every allocation, the list of paths included, is inside: a job that runs out of memory
    // ends with nothing sent, the stage sees the channel close empty and says so.
    try {
        fault_point(FaultSite::search_job);
        std::vector<std::filesystem::path> notes;
        notes.reserve(start.paths.size() + (start.notes ? start.notes->size() : 0));
        for (std::string& path : start.paths) notes.emplace_back(std::move(path));
        start.paths = {};
        if (start.notes) {
            for (const PaletteNote& note : *start.notes) notes.emplace_back(note.path);
            start.notes.reset();
        }
        // The first hits are looked for in each part as it is read, so that a common word
        // shows some long before a large vault is read.
        // A first read is checked against the ask part by part as it goes, while each part's
        // texts are fresh: the whole answer then needs no second pass over a million texts.
        std::vector<PartMatches> read_parts;
        if (start.whole_index && start.ahead) read_parts.resize((notes.size() + kScanPart - 1) / kScanPart);
        // What the looks read of the store is let go of as the read goes on.
        const std::shared_ptr<TextStore> store = start.entries.store;
        std::atomic<std::size_t> looked{0};
        ScanPartSeen each_part;
        if (start.ahead) {
            each_part = [ahead = start.ahead.get(), waker = waker.get(), store = store.get(), &looked,
                         &read_parts](std::size_t p, ScanEntries part) {
                const std::size_t before = looked.fetch_add(part.size(), std::memory_order_relaxed);
                if (store && before / kPagesKeptFor != (before + part.size()) / kPagesKeptFor) store->let_go_of_pages();
                // Memory running out here ends the look, not the read.
                try {
                    if (first_hits_in_part(part, *ahead) && waker) waker->wake();
                    if (p < read_parts.size()) match_part_as_read(part, *ahead, read_parts[p]);
                } catch (const std::bad_alloc&) {
                } catch (const std::system_error&) {
                }
            };
        }
        // The first search of a session answers from the notes' files as a file search would,
        // before its corpus is built: making each text's word filter is several times the work
        // of reading it. The texts it reads are kept in the store as they are read, and the
        // corpus is made from them without reading those notes again. Only where the notes are
        // plain files on this disk: an encrypted or remote vault's reads cost more than a
        // second pass of them saves. Memory running out leaves the answer to the corpus.
        if (start.whole_index && start.ahead && start.fs->is_on_disk()) {
            auto kept = std::make_shared<KeptReads>();
            kept->store = start.entries.store;
            try {
                (void)answer_from_files(*start.fs, notes, *start.ahead, start.links, logical_processors(),
                                        [&] { return sender.receiver_gone(); }, kQueryAwaited, [&] {
                                            if (waker) waker->wake();
                                        }, kept.get());
            } catch (const std::bad_alloc&) {
            } catch (const std::system_error&) {
            }
            if (kept->store && kept->reads.size() == notes.size()) start.entries.kept = std::move(kept);
        }
        SearchScanResult corpus = build_search_corpus(*start.fs, notes, std::move(start.entries),
                                                      corpus_read_threads(start.whole_index, logical_processors()), each_part);
        start.fs.reset();
        if (start.ahead) {
            // The first hits are shown, then the whole answer, before the corpus is taken in. Not
            // finding them (memory ran out) leaves the palette waiting for the index's answer.
            try {
                const unsigned processors = logical_processors();
                const std::size_t threads = processors > 1 ? processors - 1 : 1;
                const auto gone = [&] { return sender.receiver_gone(); };
                const bool whole = corpus_is_whole_index(corpus, start.whole_index);
                // Checked as it was read, the whole answer comes at once: the first hits need no
                // look of their own, nor the store's texts their read ahead before it.
                const bool matched_as_read =
                    whole && !read_parts.empty() && parts_matched_for(read_parts, start.ahead->serial());
                // The files answered the ask as it still is.
                const bool answered = start.ahead->answered_whole(start.ahead->serial());
                if (!matched_as_read && !answered) {
                    if (corpus.basis.store) corpus.basis.store->read_ahead();
                    if (answer_first_hits(corpus, *start.ahead, threads, gone) && waker) waker->wake();
                }
                if (whole && !answered &&
                    answer_whole_query(corpus, *start.ahead, threads, gone, start.links, read_parts) && waker)
                    waker->wake();
                read_parts = {};
                // The texts the search reads next come back from the disk while the corpus is
                // taken in.
                if (matched_as_read && corpus.basis.store) corpus.basis.store->read_ahead();
            } catch (const std::bad_alloc&) {
            } catch (const std::system_error&) {
            }
            start.ahead.reset();
        }
        start.links = {};
        // A first corpus becomes the index's table here rather than a note at a time in the
        // window's frames (seconds of them at a million notes).
        if (start.whole_index) prepare_whole_index(corpus, logical_processors());
#if defined(__GLIBC__)
        // The read's and the table's leftovers, freed by now, go back to the system rather
        // than stay this process's memory.
        malloc_trim(0);
#endif
        (void)sender.send(std::move(corpus));
    } catch (const std::bad_alloc&) {
        sender = {};
    } catch (const std::system_error&) {
        // A reading thread that could not start ends the job the same way.
        sender = {};
    }
    if (waker) waker->wake();
}

}  // namespace tavrik
