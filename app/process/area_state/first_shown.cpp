#include "app/process/area_state/first_shown.h"

#include "ui/kit/gui/gui_context.h"

namespace tavrik {
namespace {

Id marker(Id field) { return id_with(field, "shown"); }
Id indexed(std::uint8_t index) { return id_with(make_id("shown"), std::uint64_t{index}); }

}  // namespace

bool secret_shown(GuiContext& gui, Id field) { return gui.memory().get<bool>(marker(field)) == nullptr; }

bool shown_at_index(GuiContext& gui, std::uint8_t index) { return gui.memory().get<bool>(indexed(index)) == nullptr; }

void mark_shown(GuiContext& gui, Id field) { gui.memory().insert<bool>(marker(field), true); }

void mark_shown_at_index(GuiContext& gui, std::uint8_t index) { gui.memory().insert<bool>(indexed(index), true); }

void forget_shown(GuiContext& gui, Id field) { gui.memory().remove<bool>(marker(field)); }

void forget_rewrite_shown(GuiContext& gui) { forget_shown(gui, make_id("rewrite")); }

void focus_drawing(GuiContext& gui, std::uint64_t drawing) { gui.request_focus(id_with(make_id("drawing"), drawing)); }

}  // namespace tavrik
