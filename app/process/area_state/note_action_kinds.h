#pragma once
// What a context-menu entry on a note, folder, tab, tag or word does when it is chosen: the
// item actions of the file tree, the tab strip, the title bar and the editor's menu. Each
// carries what it acts on; run_item_action (app/commands/runner/note_actions.h) carries it out.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/process/tabs/tab_groups.h"
#include "core/value/value.h"
#include "shared/units.h"

namespace tavrik::note_action {

using Path = std::filesystem::path;

struct OpenInNewTab { Path path; };
struct OpenFolderNote { Path path; };
struct SaveCopy { Path path; };
struct CopyMarkdown { Path path; };
struct CopyPlainMarkdown { Path path; };
struct ExportPage { Path path; };
struct ExportMarkdown { Path path; };
// No opener: the system's program for the file.
struct OpenWith { Path path; std::optional<std::string> opener; };
struct Print { Path path; };
struct CreateFolderNote { Path folder; };
struct OpenFile { Path path; };
struct NewNoteHere { Path folder; };
struct NewNoteFromTemplateHere { Path folder; };
struct NewNoteFromThisTemplate { Path path; };
struct UseTemplateForFolder { Path path; };
struct NewNoteFromTemplate {};
struct SetHidden { Path path; bool hide = true; };
struct SetFavourite { Path path; bool add = true; };
struct ShowInSidebar { Path path; };
struct TogglePanel { std::string panel; };
struct MuteNotices { bool mute = true; };
struct ClearNotices {};
struct PinPanel { std::string panel; bool pin = true; };
struct ToggleHiddenItems {};
struct NewFolderHere { Path folder; };
struct SortByNameAgain { Path path; };
struct Rename { Path path; };
struct Duplicate { Path path; };
struct CopyPath { Path path; };
struct ShowInFolder { Path path; };
struct AskMoveToTrash { Path path; };
struct AskDeletePermanently { Path path; };
struct MoveTo { Path path; };
struct MoveManyTo { std::vector<Path> paths; };
struct TogglePreview {};
struct ExtractSelection {};
struct MergeInto { Path path; };
struct AskMoveManyToTrash { std::vector<Path> paths; };
struct AddWaypoint { Path folder; };
struct CloseTab { TabId tab = 0; };
struct CloseOthers { TabId tab = 0; };
struct CloseToTheRight { TabId tab = 0; };
struct Split { TabId tab = 0; bool down = false; };
struct MoveToNextGroup { TabId tab = 0; };
struct NewCanvasHere { Path folder; };
struct NewDrawingHere { Path folder; };
// An entry a plugin put into a menu: run by the plugin with what the menu is for (a text, or an
// object of fields).
struct PluginItem { std::string plugin; std::string place; std::string key; PlainData value; };
struct AddPageTitle { std::string url; CharIdx position{}; };
struct RenameTag { std::string tag; };
struct NotesTagged { std::string tag; };
struct AddToDictionary { std::string word; };
struct IgnoreWord { std::string word; };

}  // namespace tavrik::note_action

namespace tavrik {

using ItemAction = std::variant<
    note_action::OpenInNewTab, note_action::OpenFolderNote, note_action::SaveCopy, note_action::CopyMarkdown,
    note_action::CopyPlainMarkdown, note_action::ExportPage, note_action::ExportMarkdown, note_action::OpenWith,
    note_action::Print, note_action::CreateFolderNote, note_action::OpenFile, note_action::NewNoteHere,
    note_action::NewNoteFromTemplateHere, note_action::NewNoteFromThisTemplate, note_action::UseTemplateForFolder,
    note_action::NewNoteFromTemplate, note_action::SetHidden, note_action::SetFavourite, note_action::ShowInSidebar,
    note_action::TogglePanel, note_action::MuteNotices, note_action::ClearNotices, note_action::PinPanel,
    note_action::ToggleHiddenItems, note_action::NewFolderHere, note_action::SortByNameAgain, note_action::Rename,
    note_action::Duplicate, note_action::CopyPath, note_action::ShowInFolder, note_action::AskMoveToTrash,
    note_action::AskDeletePermanently, note_action::MoveTo, note_action::MoveManyTo, note_action::TogglePreview,
    note_action::ExtractSelection, note_action::MergeInto, note_action::AskMoveManyToTrash, note_action::AddWaypoint,
    note_action::CloseTab, note_action::CloseOthers, note_action::CloseToTheRight, note_action::Split,
    note_action::MoveToNextGroup, note_action::NewCanvasHere, note_action::NewDrawingHere, note_action::PluginItem,
    note_action::AddPageTitle, note_action::RenameTag, note_action::NotesTagged, note_action::AddToDictionary,
    note_action::IgnoreWord>;

}  // namespace tavrik
