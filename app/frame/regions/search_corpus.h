#pragma once
// The text-search corpus: every note's text with its search entry, read on a worker so the
// window never waits on the disk. The worker only reads; the frame installs what it sends.

#include <filesystem>
#include <memory>
#include <vector>

#include "core/search/search_index.h"
#include "shared/channel.h"
#include "ui/shell/palette/palette_scoring.h"

namespace tavrik {

class Fs;
class RepaintWaker;

// What the worker starts from: the notes to read and the search entries as they were when it
// was started (their file times and stored word filters), both shared, not copied: the frame
// that starts the worker does no work per note.
struct SearchJobStart {
    std::shared_ptr<Fs> fs;
    std::shared_ptr<const std::vector<PaletteNote>> notes;
    ScanBasis entries;
};

// The entries' file times and stored filters, shared with the index.
ScanBasis search_scan_basis(const SearchIndex& index);

// Each listed note's text read through the file system, with its search entry; a note whose
// file time matches its starting entry is not read again (the index already holds its text).
SearchScanResult build_search_corpus(Fs& fs, const std::vector<std::filesystem::path>& notes, ScanBasis starting);

// The worker's body: builds the corpus, lets go of the file system, sends the corpus (dropped
// when the receiver is gone) and wakes the window.
void search_job(SearchJobStart start, Sender<SearchScanResult> sender, std::shared_ptr<RepaintWaker> waker);

}  // namespace tavrik
