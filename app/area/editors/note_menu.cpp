#include "app/area/editors/note_menu.h"

#include <utility>

#include "ui/shell/commands/key_chord.h"
#include "ui/shell/commands/binding_edit.h"

namespace tavrik {
namespace {

MenuEntry item(std::string label, NoteAction action, const char* icon, std::optional<std::string> shortcut = {}) {
    return {MenuItem{std::move(label), std::move(shortcut), std::move(action), icon ? std::optional<std::string>(icon)
                                                                                    : std::nullopt}};
}

MenuEntry separator() { return {MenuSeparator{}}; }

// The command modifier and a letter, as every other shortcut is written.
std::string command_key(Key key) {
    commands::KeyChord chord;
    chord.command = true;
    chord.key = key;
    return commands::shortcut_text(chord);
}

MenuEntry replacement(const MisspeltWord& w, const std::string& with) {
    return item(with, EditorAction{EditorCommand::replace_if_unchanged(w.word, with, w.start, w.end)}, nullptr);
}

void spelling_group(const MisspeltWord& w, std::vector<MenuEntry>& out) {
    out.push_back({MenuHeading{w.word, true}});
    const std::size_t shown = std::min(w.suggestions.size(), kSpellingsShown);
    for (std::size_t i = 0; i < shown; ++i) out.push_back(replacement(w, w.suggestions[i]));
    if (w.suggestions.empty()) out.push_back({MenuHeading{"Nothing like it in the dictionary", false}});
    if (w.suggestions.size() > kSpellingsShown) {
        MenuSubmenu more{"More spellings", {}, std::string("list")};
        for (std::size_t i = kSpellingsShown; i < w.suggestions.size(); ++i)
            more.entries.push_back(replacement(w, w.suggestions[i]));
        out.push_back({std::move(more)});
    }
    out.push_back(separator());
    out.push_back(item("Add to dictionary", SpellingAction{w.word, false}, "plus"));
    out.push_back(item("Ignore", SpellingAction{w.word, true}, "eye-off"));
    out.push_back(separator());
}

}  // namespace

std::vector<MenuEntry> note_context_menu(const NoteMenuFacts& f) {
    using commands::Command;
    std::vector<MenuEntry> out;
    if (f.misspelt) spelling_group(*f.misspelt, out);

    const auto chord = [&](Command c) { return f.shortcut ? f.shortcut(c) : std::nullopt; };
    const auto run = [](Command c) { return EditorAction{EditorCommand::run(c)}; };
    out.push_back(item("Cut", EditorAction{EditorCommand::of(EditorCommand::Kind::Cut)}, "cut", command_key(Key::X)));
    out.push_back(item("Copy", EditorAction{EditorCommand::of(EditorCommand::Kind::Copy)}, "copy", command_key(Key::C)));
    out.push_back(item("Paste", EditorAction{EditorCommand::of(EditorCommand::Kind::Paste)}, "paste", command_key(Key::V)));
    out.push_back(separator());
    out.push_back(item("Bold", run(Command::Bold), "bold", chord(Command::Bold)));
    out.push_back(item("Italic", run(Command::Italic), "italic", chord(Command::Italic)));
    out.push_back(item("Insert link", run(Command::Link), "link", chord(Command::Link)));
    if (f.caret_address) {
        out.push_back(item("Add the page's title",
                           PageTitleAction{f.note, f.caret_address->first, f.caret_address->second}, "link"));
    }
    out.push_back(item("Toggle task", run(Command::ToggleTask), "task", chord(Command::ToggleTask)));
    out.push_back(separator());
    if (f.has_selection) {
        out.push_back(item("Extract to a new note", ExtractSelectionAction{}, "new-note"));
        out.push_back(separator());
    }
    if (f.caret_table) {
        out.push_back({MenuSubmenu{"Table", table_context_menu(*f.caret_table, true, true), std::string("list")}});
    }
    out.push_back(item("Select all", run(Command::SelectAll), "select-all", chord(Command::SelectAll)));
    return out;
}

}  // namespace tavrik
