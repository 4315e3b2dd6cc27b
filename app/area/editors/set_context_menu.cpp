#include "app/area/editors/set_context_menu.h"

#include "app/process/record/app.h"

namespace tavrik {

void set_context_menu(App& app, std::vector<MenuEntry> entries, float x, float y, double now) {
    app.context_menu.reset();
    app.context_menu = ContextMenu{std::move(entries), x, y, now};
}

}  // namespace tavrik
