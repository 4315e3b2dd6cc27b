#pragma once
// Identifiers of a CRDT document: a client id and a clock. Clocks and lengths count UTF-16
// code units for text, as yjs counts them; Utf16Idx is a position in those units, kept apart
// from the editor's character positions (CharIdx).

#include <cstdint>
#include <map>
#include <vector>

#include "shared/units.h"

namespace tavrik::crdt {

using ClientId = std::uint64_t;
using Clock = std::uint64_t;

struct Id {
    ClientId client = 0;
    Clock clock = 0;

    friend bool operator==(const Id&, const Id&) = default;
};

struct Utf16Tag {};
using Utf16Idx = Index<Utf16Tag>;

// The version: for every client, the clock its next struct will take.
using StateVector = std::map<ClientId, Clock>;

struct DeleteRange {
    Clock clock = 0;
    Clock length = 0;

    friend bool operator==(const DeleteRange&, const DeleteRange&) = default;
};

// Deleted ranges by client; sorted and merged by normalize_delete_set.
using DeleteSet = std::map<ClientId, std::vector<DeleteRange>>;

void normalize_delete_set(DeleteSet& ds);

}  // namespace tavrik::crdt
