#pragma once
// What a script asks of the application: 50 kinds of request, numbered 0 to 49 in the order
// of the variant, carried on the script's request channel and drained once a frame by the
// plugin pump. Kind 0 (Ask) is a question: it carries an AppAsk (40 kinds) and a serial, and
// the application answers it exactly once on the script's answer channel.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/value/value.h"
#include "plugin/manifest/permission.h"
#include "script/runtime/script_message.h"
#include "script/surface_kind.h"

namespace tavrik::script {

// A change to a board, its cards and arrows given as compact JSON text.
namespace board_change {
struct AddCard { std::string card; };
struct UpdateItem { std::string id; std::string changes; };
struct RemoveItems { std::vector<std::string> ids; };
struct Connect { std::string arrow; };
}  // namespace board_change
using BoardChange =
    std::variant<board_change::AddCard, board_change::UpdateItem, board_change::RemoveItems, board_change::Connect>;

// A change to a drawing, its elements given as compact JSON text.
namespace drawing_change {
struct AddElements { std::string elements; };  // one element or a list of them
struct UpdateElement { std::string id; std::string changes; };
struct RemoveElements { std::vector<std::string> ids; };
}  // namespace drawing_change
using DrawingChange =
    std::variant<drawing_change::AddElements, drawing_change::UpdateElement, drawing_change::RemoveElements>;

namespace ask {

struct ReadNote { std::string path; };
struct ListNotes { std::string folder; };
struct SearchNotes { std::string query; std::uint32_t limit = 50; };
struct TaggedNotes { std::string tag; };
struct NotesWithProperty { std::string key; std::optional<PlainData> value; };
struct NoteProperties { std::string path; };  // sent by no script function, answered all the same
struct WriteNote { std::string path; std::string text; };
struct CreateNote { std::string path; std::string text; };
struct RenameNote { std::string path; std::string new_path; };
struct DeleteNote { std::string path; };
struct ShowNote { std::string path; };
struct ShowNoteAs { std::string path; bool read_only = false; bool as_code = false; std::optional<std::string> language; };
struct PropertyTypes { std::string text; };
struct FolderNote { std::string folder; };
struct SetHidden { std::string path; bool hide = true; };
struct ListHidden {};
struct IsHidden { std::string path; };
struct PickFiles { bool folder = false; std::string title; std::vector<std::string> filters; };
struct SaveFile { std::string data; std::string title = "Save"; std::string name; std::vector<std::string> filters; };
struct SetSelection { std::uint64_t start = 0; std::uint64_t end = 0; };
struct EditorPath {};
struct EditorText {};
struct EditorSelection {};
struct EditorInsert { std::string text; };
struct EditorReplace { std::string text; std::uint64_t start = 0; std::uint64_t end = 0; };
struct EditorSnippet { std::string snippet; };
struct Paste {};
struct ReadBoard { std::string path; };
struct CurrentBoard {};
struct PlaceEntries { std::string place; };
struct ShowBoard { std::string path; };
struct WriteBoard { std::string path; std::string board; };  // compact JSON
struct ChangeBoard { std::string path; BoardChange change; };
struct ReadDrawing { std::string path; };
struct CurrentDrawing {};
struct ShowDrawing { std::string path; };
struct PickDrawing { std::string path; std::vector<std::string> ids; };
struct WriteDrawing { std::string path; std::string drawing; };  // compact JSON
struct ChangeDrawing { std::string path; DrawingChange change; };
struct IsSealed {};

}  // namespace ask

using AppAsk = std::variant<
    ask::ReadNote, ask::ListNotes, ask::SearchNotes, ask::TaggedNotes, ask::NotesWithProperty, ask::NoteProperties,
    ask::WriteNote, ask::CreateNote, ask::RenameNote, ask::DeleteNote, ask::ShowNote, ask::ShowNoteAs,
    ask::PropertyTypes, ask::FolderNote, ask::SetHidden, ask::ListHidden, ask::IsHidden, ask::PickFiles,
    ask::SaveFile, ask::SetSelection, ask::EditorPath, ask::EditorText, ask::EditorSelection, ask::EditorInsert,
    ask::EditorReplace, ask::EditorSnippet, ask::Paste, ask::ReadBoard, ask::CurrentBoard, ask::PlaceEntries,
    ask::ShowBoard, ask::WriteBoard, ask::ChangeBoard, ask::ReadDrawing, ask::CurrentDrawing, ask::ShowDrawing,
    ask::PickDrawing, ask::WriteDrawing, ask::ChangeDrawing, ask::IsSealed>;
static_assert(std::variant_size_v<AppAsk> == 40);

// The permission the application requires for a question of this kind.
Permission ask_permission(const AppAsk& question);
// 1800 seconds for the file picker and save questions, 5 for every other.
std::chrono::seconds ask_timeout(const AppAsk& question);

namespace answer {
struct Data { PlainData value; };
struct Done {};
struct Failed { std::string reason; };
}  // namespace answer
using AskAnswer = std::variant<answer::Data, answer::Done, answer::Failed>;
using SerialAnswer = std::pair<std::uint64_t, AskAnswer>;

enum class LogLevelCode : std::uint8_t { Debug = 0, Info = 1, Warn = 2, Error = 3 };
enum class NoticeKind : std::uint8_t { Info = 0, Success = 1, Warning = 2, Error = 3 };

namespace req {

struct Ask { AppAsk question; std::uint64_t serial = 0; };
struct OpenZone { std::string name; std::string title; };
struct CloseZone { std::string name; };
struct RunZoneEntry { std::string place; std::string plugin; std::string key; };
struct Hear { std::string event; };
struct StopHearing { std::string event; };
struct LogLine { std::string text; LogLevelCode level = LogLevelCode::Info; };
struct ErrorLine { std::string text; };
struct Stopped { std::string reason; };
struct BuiltView { Ticket ticket; std::string key; std::optional<std::filesystem::path> item; PlainData parts; };
struct DrawBlocks { std::string language; };
struct TakeKeys { bool on = false; };
struct RefreshBlocks { std::string language; };
struct RefreshView { std::string key; };
struct PanelBadge { bool has_count = false; std::uint64_t count = 0; std::string key; };
struct Suggestions { std::string key; std::string target; std::string text; PlainData items; };
struct OfferTitles {};
struct LinkTitle { std::optional<std::string> title; std::int64_t serial = 0; };
struct SectionItems { std::string key; PlainData items; };
struct SectionDrops { std::string key; std::vector<std::string> takes; };
struct SetStatusItem { std::string key; std::optional<PlainData> item; };
struct SetToolItem { std::string key; std::optional<PlainData> button; };
struct PostNotice { std::string text; NoticeKind kind = NoticeKind::Info; };
struct RunCommand { std::string command; };
struct AddCommand {
    std::string key, title;
    std::optional<std::string> shortcut, category, icon;
    std::vector<std::string> keywords;
    std::optional<std::string> slash, snippet;
    bool block = false;
};
struct RemoveCommand { std::string key; };
struct AddSurface { std::string key; std::string title; std::optional<std::string> icon; bool wide = false; PluginSurfaceKind surface = PluginSurfaceKind::Panel; };
struct RemoveSurface { std::string key; PluginSurfaceKind surface = PluginSurfaceKind::Panel; };
struct OpenTab { std::string key; };
struct ShowPanel { std::string key; };
struct IconImage { std::string name; std::string picture; bool svg = false; };
struct IconDrawing { std::string name; PlainData drawing; };
struct MathMacro { std::string name; std::optional<std::string> body; };
struct SignIn { std::string account; std::string address; };
struct CopyText { std::string text; };
struct OpenLink { std::string url; };
struct OpenOwnFile { std::filesystem::path path; };
struct ShowOwnFile { std::filesystem::path path; };
struct ShareValue { std::string name; PlainData value; };
struct PutPlaceItem {
    std::string place, key, title;
    std::optional<std::string> icon, icon_color;
    std::optional<PlainData> card;
    std::string card_side;
};
struct RemovePlaceItem { std::string place; std::string key; };
struct AddVaultCard { std::string key; std::vector<std::string> shows_on; };
struct RemoveVaultCard { std::string key; };
struct OpenDialog { PlainData description; std::uint64_t dialog = 0; };
struct CloseDialog { std::uint64_t dialog = 0; };
struct TemplateName { std::string name; };
struct TemplateAnswer { std::optional<std::string> answer; std::int64_t serial = 0; };
struct AddBoardCardKind { std::string key, title; std::optional<std::string> icon; double width = 0, height = 0; PlainData data; };
struct RemoveBoardCardKind { std::string key; };
struct Sound { std::uint8_t command = 0; std::uint64_t sound = 0; float volume = 1.0f; bool loop = false; PlainData details; };

// The script modules queue these kinds under the names the script runtime gives them.
using OpenPlace = OpenZone;
using ClosePlace = CloseZone;
using RunPlaceEntry = RunZoneEntry;
using Subscribe = Hear;
using Unsubscribe = StopHearing;
using ShowView = BuiltView;
using AddBlockLanguage = DrawBlocks;
using SetBadge = PanelBadge;
using FieldSuggestions = Suggestions;
using NameLinks = OfferTitles;
using SetSectionItems = SectionItems;
using SetSectionDrop = SectionDrops;
using SetToolButton = SetToolItem;
using SetIcon = IconImage;
using DrawIcon = IconDrawing;
using SetMathMacro = MathMacro;
using OpenFile = OpenOwnFile;
using ShowFile = ShowOwnFile;
using ShareEmit = ShareValue;
using PutEntry = PutPlaceItem;
using RemoveEntry = RemovePlaceItem;
using AddCardKind = AddVaultCard;
using RemoveCardKind = RemoveVaultCard;
using AddTemplateFunction = TemplateName;
using PlaySound = Sound;

}  // namespace req

using HostRequest = std::variant<
    req::Ask, req::OpenZone, req::CloseZone, req::RunZoneEntry, req::Hear, req::StopHearing, req::LogLine,
    req::ErrorLine, req::Stopped, req::BuiltView, req::DrawBlocks, req::TakeKeys, req::RefreshBlocks,
    req::RefreshView, req::PanelBadge, req::Suggestions, req::OfferTitles, req::LinkTitle, req::SectionItems,
    req::SectionDrops, req::SetStatusItem, req::SetToolItem, req::PostNotice, req::RunCommand, req::AddCommand,
    req::RemoveCommand, req::AddSurface, req::RemoveSurface, req::OpenTab, req::ShowPanel, req::IconImage,
    req::IconDrawing, req::MathMacro, req::SignIn, req::CopyText, req::OpenLink, req::OpenOwnFile, req::ShowOwnFile,
    req::ShareValue, req::PutPlaceItem, req::RemovePlaceItem, req::AddVaultCard, req::RemoveVaultCard, req::OpenDialog,
    req::CloseDialog, req::TemplateName, req::TemplateAnswer, req::AddBoardCardKind,
    req::RemoveBoardCardKind, req::Sound>;
static_assert(std::variant_size_v<HostRequest> == 50);

}  // namespace tavrik::script
