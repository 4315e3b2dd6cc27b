// Operations whose own files come later: each does nothing visible and logs that it is not in
// this build.

#include "app/commands/note_commands.h"
#include "app/not_built/not_in_build.h"

namespace tavrik {

void toggle_favourite_of(App&, const std::filesystem::path&, double) { note_not_in_build("favourites"); }
void pick_favourite(App&, double) { note_not_in_build("favourites"); }

}  // namespace tavrik
