#include "app/frame/regions/search_corpus.h"

#include <utility>

#include "app/process/repaint_waker.h"
#include "fs/fs.h"

namespace tavrik {

ScanBasis search_scan_basis(const SearchIndex& index) {
    ScanBasis basis;
    basis.times = index.entry_times();
    basis.stored = index.stored_filters();
    return basis;
}

SearchScanResult build_search_corpus(Fs& fs, const std::vector<std::filesystem::path>& notes, ScanBasis starting) {
    return scan_search_entries(fs, notes, std::move(starting));
}

void search_job(SearchJobStart start, Sender<SearchScanResult> sender, std::shared_ptr<RepaintWaker> waker) {
    std::vector<std::filesystem::path> notes;
    if (start.notes) {
        notes.reserve(start.notes->size());
        for (const PaletteNote& note : *start.notes) notes.emplace_back(note.path);
        start.notes.reset();
    }
    SearchScanResult corpus = build_search_corpus(*start.fs, notes, std::move(start.entries));
    start.fs.reset();
    (void)sender.send(std::move(corpus));
    if (waker) waker->wake();
}

}  // namespace tavrik
