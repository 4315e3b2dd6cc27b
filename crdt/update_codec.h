#pragma once
// Update encoding v1 and the state vector, byte for byte as yjs 13.6 with lib0 writes them.
// Decoding checks everything integration relies on, so an update that decodes always
// integrates: struct lengths, clocks that stay below 2^53, references to a client's own
// structs that point backwards, content of a known kind, and no bytes left over.

#include <cstdint>
#include <span>
#include <vector>

#include "crdt/doc.h"
#include "shared/result.h"

namespace tavrik::crdt {

Result<DecodedUpdate> decode_update(std::span<const std::uint8_t> bytes);

// The structs the target version lacks (all for an empty one), the pending structs after
// it, and every deletion.
std::vector<std::uint8_t> encode_update(const Doc& doc, const StateVector& target);

std::vector<std::uint8_t> encode_state_vector(const StateVector& sv);
Result<StateVector> decode_state_vector(std::span<const std::uint8_t> bytes);

}  // namespace tavrik::crdt
