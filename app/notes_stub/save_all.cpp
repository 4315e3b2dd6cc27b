#include "app/notes_stub/save_all.h"

namespace tavrik {

std::vector<SaveFailure> save_all(App&) { return {}; }

}  // namespace tavrik
