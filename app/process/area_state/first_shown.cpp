#include "app/process/area_state/first_shown.h"

#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

Id marker(Id field) { return id_with(field, "shown"); }

}  // namespace

bool secret_shown(GuiContext& gui, Id field) { return gui.memory().get<bool>(marker(field)) == nullptr; }

void mark_shown(GuiContext& gui, Id field) { gui.memory().insert<bool>(marker(field), true); }

void forget_shown(GuiContext& gui, Id field) { gui.memory().remove<bool>(marker(field)); }

void forget_rewrite_shown(GuiContext& gui) { forget_shown(gui, make_id("rewrite")); }

void focus_drawing(GuiContext& gui, std::uint64_t drawing) { gui.request_focus(id_with(make_id("drawing"), drawing)); }

}  // namespace tavrik
