#include "app/launch/hooks/app_window.h"

#include "app/process/frame_recorder.h"

#include <cfloat>

#include "app/frame/stages/update.h"
#include "app/launch/hooks/quit_signals.h"
#include "app/launch/hooks/raw_input_hook.h"
#include "app/process/record/app_settings.h"
#include "app/notes/quit.h"
#include "app/process/process_cells.h"
#include "app/vaults/watch/gone_notes_kept.h"

namespace tavrik {

std::array<float, 4> clear_color(const App& app) {
    if (see_through_flag().get().value_or(false)) return {0.0f, 0.0f, 0.0f, 0.0f};
    const Color32 bg = app.theme.bg;
    return {bg.r / 255.0f, bg.g / 255.0f, bg.b / 255.0f, bg.a / 255.0f};
}

void AppWindow::update(GuiContext& gui, WindowFrame& frame) {
    if (std::optional<int> signal = take_quit_signal()) {
        quit_on_signal_ = true;
        quit_on_signal(*app_, frame, *signal, gui.time());
    }
    tavrik::update(*app_, gui, frame);
}

void AppWindow::on_exit() {
    // However the quit was decided, the texts no save could write are kept as they stand,
    // before and after the exit's own save.
    keep_unsaved_texts(*app_, 0.0, true);
    tavrik::on_exit(*app_, quit_on_signal_ ? kSignalQuitSendWait : kQuitSendWait);
    keep_unsaved_texts(*app_, 0.0, true);
    if (texts_left_unkept(*app_)) {
        log_at(LogLevel::Error, "tavrik_app::app", "Some typing was neither saved nor kept");
        set_words_lost_at_exit();
    }
    leave_vault_tables_to_the_system(*app_);
}

std::array<float, 4> AppWindow::clear_color() const { return tavrik::clear_color(*app_); }

void AppWindow::raw_input_hook(GuiContext& gui, RawInput& input) {
    if (app_->recorder) record_input(*app_->recorder, input);
    RawInputFacts facts;
    facts.modifiers_now = gui.modifiers();
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    if (mouse.x > -FLT_MAX / 2 && mouse.y > -FLT_MAX / 2) facts.latest_pointer = Point{mouse.x, mouse.y};
    const Id handed = make_id(kPointerHandedOff);
    if (bool* flag = gui.memory().get<bool>(handed)) {
        facts.pointer_handed_off = *flag;
        gui.memory().remove<bool>(handed);
    }
    tavrik::raw_input_hook(RawInputState{app_->queued_input, app_->ime_preedit_open}, app_key_bindings(app_->settings.bindings),
                           app_->registry.commands, facts, input);
}

}  // namespace tavrik
