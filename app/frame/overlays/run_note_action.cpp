#include "app/frame/overlays/run_note_action.h"

#include "app/commands/runner/note_actions.h"
#include "app/notes/documents/board_menu.h"
#include "app/notes/documents/link_titles.h"
#include "app/notes/note_ops/merge_notes.h"
#include "app/notes/note_ops/plugin_openers.h"
#include "app/notes/note_ops/personal_dictionary.h"
#include "app/process/record/app.h"
#include "app/frame/regions/tab_menu.h"
#include "spell/spell_service.h"

namespace tavrik {

void run_note_action(App& app, const NoteAction& action, double now) {
    if (const auto* board = std::get_if<BoardAction>(&action)) {
        if (const auto* open = std::get_if<board_action::Open>(&board->action)) {
            if (std::optional<CardLink> link = board_card_link(app, board->board, open->id, now))
                open_card_link(app, *link, now);
            return;
        }
        run_board_menu_action(app, board->board, board->action, now);
    } else if (const auto* editor = std::get_if<EditorAction>(&action)) {
        if (!app.current_note || *app.current_note >= app.notes.size()) return;
        push_editor_command(app.notes[*app.current_note].editor, editor->command);
        app.focus_editor_request = true;
    } else if (std::holds_alternative<ExtractSelectionAction>(action)) {
        move_selection_to_new_note(app, now);
    } else if (const auto* spelling = std::get_if<SpellingAction>(&action)) {
        if (!spelling->ignore) add_to_dictionary(app, spelling->word);
        else if (app.speller) app.speller->ignore_word(spelling->word);
        app.focus_editor_request = true;
    } else if (const auto* title = std::get_if<PageTitleAction>(&action)) {
        offer_link_to_plugins(app, title->note, title->position, title->url, true);
    } else if (const auto* tab = std::get_if<TabMenuChoice>(&action)) {
        run_tab_menu_action(app, tab->action, tab->tab, tab->panel, now);
    } else if (const auto* item = std::get_if<ItemAction>(&action)) {
        run_item_action(app, *item, now);
    }
}

}  // namespace tavrik
