#pragma once
// The text-search corpus: every note's text with its search entry, read on a worker so the
// window never waits on the disk. The worker only reads; the frame installs what it sends.

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/search/search_index.h"
#include "core/search/scan_hits.h"
#include "core/vault/vault_tree.h"
#include "shared/channel.h"
#include "ui/shell/palette/palette_scoring.h"

namespace tavrik {

class Fs;
class RepaintWaker;

// The palette's text query, for the worker to answer from the corpus it has just read, before
// the window takes it in: first hits at once, then the whole answer, ranked with the link counts
// it was started with. The window asks every frame, the worker reads the ask and answers.
class SearchAhead {
public:
    struct Ask {
        std::string query;  // empty: the search is closed
        std::optional<std::string> vault_root;
        std::size_t limit = 0;
        friend bool operator==(const Ask&, const Ask&) = default;
    };
    struct Answer {
        std::string query;
        ScanHits hits;
        // The query's whole answer, ranked with the link counts, rather than its first hits.
        bool whole = false;
    };
    // A changed ask moves the serial, which ends a check of the one before.
    void ask(Ask ask);
    std::pair<Ask, std::uint64_t> asked() const;
    std::uint64_t serial() const;
    // The window wants no more answers (the job's vault closed): the worker stops waiting.
    void close();
    bool closed() const;
    void answer(Answer answer);
    // The same for first hits found while the notes are read: once for the ask of `serial`, and
    // only while that is still the ask. True when this was that answer.
    bool answer_once(std::uint64_t serial, Answer answer);
    // Whether the ask of `serial` had that answer.
    bool answered_once(std::uint64_t serial) const;
    // The whole answer to the ask of `serial`, while that is still the ask: no first hits come
    // for it after this. True when this was that answer.
    bool answer_whole(std::uint64_t serial, Answer answer);
    bool answered_whole(std::uint64_t serial) const;
    // Waits, up to `most` (`gone()` looked at every few milliseconds), for a query to answer
    // while a search is open to type one in; false when none came, the search isn't open (the
    // ask wants no hits) or the ask was closed.
    bool wait_for_query(std::chrono::milliseconds most, const std::function<bool()>& gone);
    // The latest answer, once (the whole answer comes after the first hits and replaces them);
    // none before one came.
    std::optional<Answer> take_answer();

private:
    mutable std::mutex lock_;
    std::condition_variable changed_;  // the ask moved or was closed
    Ask ask_;
    std::uint64_t serial_ = 0;
    bool closed_ = false;
    std::uint64_t answered_once_ = 0;
    std::uint64_t answered_whole_ = 0;
    std::optional<Answer> answer_;
};

// What the worker starts from: the notes to read (the palette's list, shared, or paths listed
// for it) and the search entries as they were when it was started (their file times and
// stored word filters), shared, not copied.
struct SearchJobStart {
    std::shared_ptr<Fs> fs;
    std::shared_ptr<const std::vector<PaletteNote>> notes;
    ScanBasis entries;
    std::vector<std::string> paths;
    // When given, the first hits of the palette's query are answered before the corpus is sent.
    std::shared_ptr<SearchAhead> ahead;
    // The search index held no entries: once taken in, the corpus is the whole index, so the
    // worker answers the whole query too.
    bool whole_index = false;
    // The notes' index's link counts when the job started, the whole answer's ranking.
    LinkCounts links;
};

// The vault tree's notes listed a slice at a time, in the order collect_note_nodes gives
// them: `at` is the position of the next node to look at, one index per folder level.
struct NoteListing {
    std::uint64_t generation = 0;  // of the tree it walks
    std::vector<std::size_t> at = {0};
    std::vector<std::string> paths;
    // When engaged, the notes go here with their tree names instead, as the palette lists them.
    std::optional<std::vector<PaletteNote>> notes;
};

// Looks at up to `budget` more nodes; true once the whole tree was walked. A tree that
// changed shape under it is never read out of bounds.
bool continue_note_listing(const std::vector<VaultTreeNode>& nodes, NoteListing& listing, std::size_t budget);

// The entries' file times and stored filters, shared with the index.
ScanBasis search_scan_basis(const SearchIndex& index);

// Each listed note's text read through the file system, with its search entry, on `threads`
// threads; a note whose file time matches its starting entry is not read again (the index
// already holds its text).
SearchScanResult build_search_corpus(Fs& fs, const std::vector<std::filesystem::path>& notes, ScanBasis starting,
                                     std::size_t threads, const ScanPartSeen& each_part = {});

// The threads that read a corpus. A session's first read has every processor: the window only
// draws meanwhile, and leaving it one of four took a million notes a quarter longer to read. A
// later one leaves the window a processor, as it answers the open search from the index
// meanwhile, a frame's share at a time, and a share that waits for a processor misses its frame.
std::size_t corpus_read_threads(bool first_read, std::size_t processors);

// While the notes are read: the ask's first hits looked for in a part just read, on the thread
// that read it, until a part holds as many as the ask wants. True when this part answered them.
bool first_hits_in_part(std::span<const std::pair<std::string, SearchEntry>> part, SearchAhead& ahead);

// A part of the notes read (kScanPart of them) checked against the ask as it was read.
struct PartMatches {
    std::uint64_t serial = 0;  // of the ask it was checked for; 0 when it was not
    std::size_t entries = 0;   // the entries it read
    std::vector<ScanMatch> matches;  // each at its place within the part
};

// On the thread that read it: the part checked against the ask (none when that is empty or
// closed, or changes meanwhile), its texts still fresh from the read.
void match_part_as_read(ScanEntries part, SearchAhead& ahead, PartMatches& out);

// Every match of `query` in the corpus, in its entries' order: those of each part checked for
// the ask of `serial` as they were read, the parts not checked for it checked now on
// `processors` threads (`between()` after each round). `parts` are the read's, in their order;
// none when stop() says so.
std::optional<std::vector<ScanMatch>> corpus_matches(ScanEntries corpus, std::span<const PartMatches> parts,
                                                     std::uint64_t serial, const SearchQuery& query,
                                                     const std::optional<std::string>& vault_root,
                                                     std::size_t processors, const std::function<bool()>& stop,
                                                     const std::function<void()>& between = {});
// Whether every part read was checked for the ask of `serial`.
bool parts_matched_for(std::span<const PartMatches> parts, std::uint64_t serial);

// The first search of a session, whose corpus is every note, answered from the notes' files
// before the corpus is built, as a file search would: each part of kScanPart notes read on one
// of `processors` threads and checked against the ask as it is then, the first part holding as
// many hits as the ask wants giving its first hits (`answered()` called then), the parts checked
// for an earlier ask read again for the last; then the whole answer, ranked with `counts`. Waits
// up to `wait` for a query; nothing once the ask is empty or closed or `gone()` says so. True
// once it gave the whole answer. With `kept` (its store's), each part's texts are kept in the
// store as it is read once the first hits are out, one read for each note, and a part read
// again is checked there.
bool answer_from_files(Fs& fs, std::span<const std::filesystem::path> notes, SearchAhead& ahead,
                       const LinkCounts& counts, std::size_t processors, const std::function<bool()>& gone,
                       std::chrono::milliseconds wait, const std::function<void()>& answered = {},
                       KeptReads* kept = nullptr);

// Answers the ask's first hits from the corpus (scan_first_hits on `processors` threads),
// starting over when the ask changes while it checks; nothing once the ask is empty (the search
// closed) or `gone()` says the window no longer waits. True once it answered.
bool answer_first_hits(const SearchScanResult& corpus, SearchAhead& ahead, std::size_t processors,
                       const std::function<bool()>& gone);

// The corpus is everything the index will hold once it is taken in: the index was empty when
// the read started, or every listed note was read.
bool corpus_is_whole_index(const SearchScanResult& corpus, bool index_was_empty);

// Answers the ask's whole answer from the corpus: every entry checked on `processors` threads
// (but those of `read`'s parts checked for the ask as they were read), the store's pages let go
// of as it goes, then ranked with `links`; started over when the ask changes meanwhile, nothing
// once the ask is empty or closed or `gone()` says so. True once it answered.
bool answer_whole_query(const SearchScanResult& corpus, SearchAhead& ahead, std::size_t processors,
                        const std::function<bool()>& gone, const LinkCounts& links,
                        std::span<const PartMatches> read = {});

// The worker's body: for a first search of a vault on this disk, answers from the notes' files
// (answer_from_files); then builds the corpus, lets go of the file system, answers the first
// hits when asked; when the corpus is the whole index, checks the texts against the ask as it
// reads them and answers the whole query with the link counts it started with, unless the files
// answered that ask (waking the window for each); makes a first corpus the index's table
// (prepare_whole_index); sends the corpus (dropped when the receiver is gone) and wakes the
// window.
void search_job(SearchJobStart start, Sender<SearchScanResult> sender, std::shared_ptr<RepaintWaker> waker);

}  // namespace tavrik
