#pragma once
// Fresh ids for cards and arrows: 16 lower-case hex digits of a SipHash-1-3 of the wall clock
// in nanoseconds and a process-wide counter, keyed with a random key drawn once per thread
// whose first half grows by one per id. The counter keeps ids made in one process distinct.
// Safe on any thread.

#include <string>

namespace tavrik {

std::string new_board_id();

}  // namespace tavrik
