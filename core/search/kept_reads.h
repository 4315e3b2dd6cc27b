#pragma once
// The notes' texts as the first search of a session read them from their files, kept in the
// corpus's text store as they were read: the corpus is then built from those copies rather than
// by opening and reading every note a second time.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/search/entry_times.h"

namespace tavrik {

class TextStore;

struct KeptRead {
    enum class State : std::uint8_t {
        not_kept,    // read it
        unreadable,  // no entry: it couldn't be read, isn't UTF-8 text or lies outside the vault
        kept,
    };
    State state = State::not_kept;
    std::optional<EntryTime> time;  // of the opening the text was read from
    std::string_view text;          // in the store
};

struct KeptReads {
    std::shared_ptr<TextStore> store;
    // By the note's place in the list read; a part of kScanPart notes is kept whole or not at all.
    std::vector<KeptRead> reads;
    // Cleared once a part's keep took longer than its read: the system holding the store's
    // writes back (its cache full of pages not yet on the disk) would hold the answer back too.
    std::atomic<bool> keeping{true};
};

}  // namespace tavrik
