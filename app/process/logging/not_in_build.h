#pragma once
// Stand-ins for subsystems this build does not have: each does nothing visible and logs, once
// per process, that its part is not in this build.

#include <string_view>

namespace tavrik {

// Logs the sentence the first time it is called with it.
void note_once(std::string_view sentence);
// Logs "{what} is not in this build" the first time it is called with that text.
void note_not_in_build(std::string_view what);

}  // namespace tavrik
