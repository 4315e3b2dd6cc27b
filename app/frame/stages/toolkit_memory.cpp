#include "app/frame/stages/toolkit_memory.h"

#include "app/process/counting_allocator.h"
#include "app/process/record/note_targets.h"

namespace tavrik {

bool toolkit_ran_short(App& app, double now) {
    if (!take_toolkit_shortfall()) return false;
    tell_out_of_memory(app, "draw the whole window", now);
    return true;
}

}  // namespace tavrik
