#pragma once
// The state database ".tavrik/tavrik.tdb": an ordered map of named byte values.
// File: "tdb", 0x01, varint count, then per entry in name order the name and the value as
// prefixed bytes.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "fs/fs.h"

namespace tavrik {

// Names compare as unsigned bytes; a name is never empty.
using StateDb = std::map<std::string, std::string, std::less<>>;

inline constexpr std::string_view kStateDbPath = ".tavrik/tavrik.tdb";

std::string encode_state_db(const StateDb& db);
// Never fails: keeps what decoded before any damage.
// Reads what it can; `whole` (when given) tells whether every byte read as an entry.
StateDb decode_state_db(std::string_view bytes, bool* whole = nullptr);
// An empty value removes the name.
void put_db_value(StateDb& db, std::string_view name, std::string value);
// The database as stored once every queued state write has finished; missing reads empty.
StateDb read_state_db(Fs& fs);
// Queues writing the whole database; returns at once and reports nothing.
void write_state_db(const StateDb& db, std::shared_ptr<Fs> fs);

}  // namespace tavrik
