#pragma once
// The script enumerations: fieldless types of the script root module `tavrik` (and two of
// `tavrik::ipc`) whose variants stand for the application's own names. Each variant's number
// indexes static tables of its identifier and of the text it becomes in plain data; for
// zones also of the place key that zones::add uses. The tables are immutable.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shared/command_rows.h"
#include "shared/result.h"

namespace tavrik::script {

class Context;
class Module;
class Value;

// The twelve enumerations, in the order the script API registers them.
enum class ScriptEnum : std::uint8_t {
    Event, Icon, Color, Tone, Side, Method, Command, Zone, KeySource, Key, IpcEvent, IpcClosed,
};
inline constexpr std::size_t kScriptEnumCount = 12;

// `tavrik::Event`: the application events a script can hear; the last six are groups.
enum class Event : std::uint8_t {
    AppReady, SecondInstance, VaultOpened, NoteOpened,
    NoteClosed, NoteChanged, NoteSaved, NoteCreated,
    NoteRenamed, NoteDeleted, DrawingOpened, DrawingSaved,
    ThemeChanged, CommandRan, SidebarItem, KeyDown,
    KeyUp, HiddenChanged, ZoneChanged, SoundWants,
    SoundEnded, AnyApp, AnyVault, AnyNote,
    AnyDrawing, AnyKey, AnySound,
};

// `tavrik::Icon`: the built-in icons, in the application's icon order.
enum class Icon : std::uint8_t {
    Plus, Minus, ArrowUp, ArrowDown, Sun, Moon,
    Grip, Pin, PanelRight, Close, ChevronRight, ChevronDown,
    Sidebar, Search, NewNote, Vault, Lock, File,
    Folder, FolderOpen, NewFolder, Rename, Trash, Copy,
    Link, Image, Attachment, List, Tag, Calendar,
    Number, Check, Clock, Reveal, Settings, Reset,
    General, Appearance, Keyboard, Text, Width, Eye,
    EyeOff, Caret, Info, ArrowLeft, ArrowRight, Minimize,
    Maximize, Fit, FitOut, Restore, Alert, Bell,
    BellOff, Star, StarOn, Help, Bulb, Quote,
    Plugin, Canvas, AlignLeft, AlignCenter, AlignRight, Sort,
    Pointer, Pan, Type, Group, Connector, Replace,
    ReplaceAll, Bold, Italic, Strikethrough, Highlight, Code,
    CodeBlock, Heading, BulletList, NumberedList, Task, Table,
    Divider, Undo, Redo, Cut, Paste, SelectAll,
    Print, Graph, Rectangle, Diamond, Ellipse, Pen,
    Eraser, Play, Pause, Film, Music, Shapes,
    TextColor, Cloud, FileCode, FileShell, FileData, FileText,
    FileArchive,
};

// `tavrik::Color`: the theme's colour keys but "math", in the theme's key order.
enum class Color : std::uint8_t {
    CalloutNote, CalloutAbstract, CalloutInfo, CalloutTodo, CalloutTip, CalloutSuccess,
    CalloutQuestion, CalloutWarning, CalloutFailure, CalloutDanger, CalloutBug, CalloutExample,
    CalloutQuote, SyntaxKeyword, SyntaxString, SyntaxComment, SyntaxFunction, SyntaxType,
    SyntaxNumber, SyntaxProperty, SyntaxPunctuation, Bg, Chrome, Sidebar,
    TabBar, StatusBar, Raised, Hover, Active, Border,
    Text, TextMuted, TextFaint, Heading, Accent, AccentSoft,
    Selection, CodeBg, CodeText, Link, Tag, TagBg,
    HighlightBg, QuoteBar, Danger, Success, Warning, Added,
    Removed, OnAccent, Shadow, Scrim, LightboxBg, LightboxText,
    LightboxButton,
};

// `tavrik::Tone`: the tones of a view part.
enum class Tone : std::uint8_t {
    Plain, Soft, Primary, Danger, Tag,
};

// `tavrik::Side`: where a menu item's card opens.
enum class Side : std::uint8_t {
    Left, Right, Above, Below,
};

// `tavrik::Method`: HTTP request methods.
enum class Method : std::uint8_t {
    Get, Head, Post, Put, Patch, Delete,
    Options,
};

// `tavrik::Command`: the built-in commands, numbered as plugins know them (not in the command
// table's order).
enum class Command : std::uint8_t {
#define TAVRIK_SCRIPT_COMMAND(code, id, label, section, scope, chord, script_variant, script_place) \
    script_variant = script_place,
    TAVRIK_COMMAND_ROWS(TAVRIK_SCRIPT_COMMAND)
#undef TAVRIK_SCRIPT_COMMAND
};

// The zones, one row each in the variants' order: (variant, name in plain data, the place key
// zones::add sends).
// clang-format off
#define TAVRIK_ZONE_ROWS(TAVRIK_ROW) \
    TAVRIK_ROW(NoteMenu, "note", "note") \
    TAVRIK_ROW(FileMenu, "file", "file") \
    TAVRIK_ROW(FolderMenu, "folder", "folder") \
    TAVRIK_ROW(TabMenu, "tab", "tab") \
    TAVRIK_ROW(EditorMenu, "editor", "editor") \
    TAVRIK_ROW(BoardMenu, "board", "board") \
    TAVRIK_ROW(BoardCardMenu, "board-card", "board-card") \
    TAVRIK_ROW(BoardArrowMenu, "board-arrow", "board-arrow") \
    TAVRIK_ROW(NewNoteMenu, "new-note", "new-note") \
    TAVRIK_ROW(TagMenu, "tag", "tag") \
    TAVRIK_ROW(TitlebarLeft, "titlebar-left", "titlebar/left") \
    TAVRIK_ROW(TitlebarRight, "titlebar-right", "titlebar/right") \
    TAVRIK_ROW(BoardTray, "board-tray", "tray") \
    TAVRIK_ROW(DrawingTray, "drawing-tray", "drawing-tray") \
    TAVRIK_ROW(NotesHeading, "notes-heading", "header/notes") \
    TAVRIK_ROW(TagsHeading, "tags-heading", "header/tags") \
    TAVRIK_ROW(NotesHeadingMenu, "notes-heading-menu", "heading/notes") \
    TAVRIK_ROW(TagsHeadingMenu, "tags-heading-menu", "heading/tags")
// clang-format on

// `tavrik::Zone`: the places where a script puts entries; 0 to 9 are menus.
enum class Zone : std::uint8_t {
#define TAVRIK_ZONE_VARIANT(variant, name, place_key) variant,
    TAVRIK_ZONE_ROWS(TAVRIK_ZONE_VARIANT)
#undef TAVRIK_ZONE_VARIANT
};

// `tavrik::KeySource`: where a key press went.
enum class KeySource : std::uint8_t {
    Editor, Board, Palette, Sidebar, Field, Window,
    Plugin,
};

// `tavrik::Key`: keyboard keys.
enum class Key : std::uint8_t {
    ArrowDown, ArrowLeft, ArrowRight, ArrowUp, Escape, Tab, Backspace, Enter,
    Space, Insert, Delete, Home, End, PageUp, PageDown, Copy,
    Cut, Paste, Colon, Comma, Backslash, Slash, Pipe, Questionmark,
    Exclamationmark, OpenBracket, CloseBracket, OpenCurlyBracket, CloseCurlyBracket, Backtick, Minus, Period,
    Plus, Equals, Semicolon, Quote, Num0, Num1, Num2, Num3,
    Num4, Num5, Num6, Num7, Num8, Num9, A, B,
    C, D, E, F, G, H, I, J,
    K, L, M, N, O, P, Q, R,
    S, T, U, V, W, X, Y, Z,
    F1, F2, F3, F4, F5, F6, F7, F8,
    F9, F10, F11, F12, F13, F14, F15, F16,
    F17, F18, F19, F20, F21, F22, F23, F24,
    F25, F26, F27, F28, F29, F30, F31, F32,
    F33, F34, F35, BrowserBack, ShiftLeft, ShiftRight, ControlLeft, ControlRight,
    AltLeft, AltRight, SuperLeft, SuperRight, IntlBackslash,
};

// `tavrik::ipc::Event`: what happened on a local socket.
enum class IpcEvent : std::uint8_t {
    Open, Data, Closed,
};

// `tavrik::ipc::Closed`: why a local socket closed.
enum class IpcClosed : std::uint8_t {
    Gone, TooMuch, Idle, Stopped, Refused,
};

namespace name_tables {

// Variant identifiers, in variant order.

inline constexpr std::array<std::string_view, 27> kEventVariants{
    "AppReady", "SecondInstance", "VaultOpened", "NoteOpened", "NoteClosed",
    "NoteChanged", "NoteSaved", "NoteCreated", "NoteRenamed", "NoteDeleted",
    "DrawingOpened", "DrawingSaved", "ThemeChanged", "CommandRan", "SidebarItem",
    "KeyDown", "KeyUp", "HiddenChanged", "ZoneChanged", "SoundWants",
    "SoundEnded", "AnyApp", "AnyVault", "AnyNote", "AnyDrawing",
    "AnyKey", "AnySound",
};

inline constexpr std::array<std::string_view, 109> kIconVariants{
    "Plus", "Minus", "ArrowUp", "ArrowDown", "Sun",
    "Moon", "Grip", "Pin", "PanelRight", "Close",
    "ChevronRight", "ChevronDown", "Sidebar", "Search", "NewNote",
    "Vault", "Lock", "File", "Folder", "FolderOpen",
    "NewFolder", "Rename", "Trash", "Copy", "Link",
    "Image", "Attachment", "List", "Tag", "Calendar",
    "Number", "Check", "Clock", "Reveal", "Settings",
    "Reset", "General", "Appearance", "Keyboard", "Text",
    "Width", "Eye", "EyeOff", "Caret", "Info",
    "ArrowLeft", "ArrowRight", "Minimize", "Maximize", "Fit",
    "FitOut", "Restore", "Alert", "Bell", "BellOff",
    "Star", "StarOn", "Help", "Bulb", "Quote",
    "Plugin", "Canvas", "AlignLeft", "AlignCenter", "AlignRight",
    "Sort", "Pointer", "Pan", "Type", "Group",
    "Connector", "Replace", "ReplaceAll", "Bold", "Italic",
    "Strikethrough", "Highlight", "Code", "CodeBlock", "Heading",
    "BulletList", "NumberedList", "Task", "Table", "Divider",
    "Undo", "Redo", "Cut", "Paste", "SelectAll",
    "Print", "Graph", "Rectangle", "Diamond", "Ellipse",
    "Pen", "Eraser", "Play", "Pause", "Film",
    "Music", "Shapes", "TextColor", "Cloud", "FileCode",
    "FileShell", "FileData", "FileText", "FileArchive",
};

inline constexpr std::array<std::string_view, 55> kColorVariants{
    "CalloutNote", "CalloutAbstract", "CalloutInfo", "CalloutTodo", "CalloutTip",
    "CalloutSuccess", "CalloutQuestion", "CalloutWarning", "CalloutFailure", "CalloutDanger",
    "CalloutBug", "CalloutExample", "CalloutQuote", "SyntaxKeyword", "SyntaxString",
    "SyntaxComment", "SyntaxFunction", "SyntaxType", "SyntaxNumber", "SyntaxProperty",
    "SyntaxPunctuation", "Bg", "Chrome", "Sidebar", "TabBar",
    "StatusBar", "Raised", "Hover", "Active", "Border",
    "Text", "TextMuted", "TextFaint", "Heading", "Accent",
    "AccentSoft", "Selection", "CodeBg", "CodeText", "Link",
    "Tag", "TagBg", "HighlightBg", "QuoteBar", "Danger",
    "Success", "Warning", "Added", "Removed", "OnAccent",
    "Shadow", "Scrim", "LightboxBg", "LightboxText", "LightboxButton",
};

inline constexpr std::array<std::string_view, 5> kToneVariants{
    "Plain", "Soft", "Primary", "Danger", "Tag",
};

inline constexpr std::array<std::string_view, 4> kSideVariants{
    "Left", "Right", "Above", "Below",
};

inline constexpr std::array<std::string_view, 7> kMethodVariants{
    "Get", "Head", "Post", "Put", "Patch",
    "Delete", "Options",
};

// The command rows in the script enumeration's order.
struct ScriptCommandRow {
    std::string_view variant;
    std::string_view id;
};
#define TAVRIK_SCRIPT_COMMAND_COUNT(...) +1
inline constexpr std::size_t kCommandCount = 0 TAVRIK_COMMAND_ROWS(TAVRIK_SCRIPT_COMMAND_COUNT);
#undef TAVRIK_SCRIPT_COMMAND_COUNT
inline constexpr std::array<ScriptCommandRow, kCommandCount> kScriptCommandRows = [] {
    std::array<ScriptCommandRow, kCommandCount> rows{};
#define TAVRIK_SCRIPT_COMMAND_ROW(code, id, label, section, scope, chord, script_variant, script_place) \
    rows[script_place] = {#script_variant, id};
    TAVRIK_COMMAND_ROWS(TAVRIK_SCRIPT_COMMAND_ROW)
#undef TAVRIK_SCRIPT_COMMAND_ROW
    return rows;
}();
// Every number from 0 up is one command's: none is left empty, so none was given twice.
static_assert([] {
    for (const ScriptCommandRow& r : kScriptCommandRows)
        if (r.variant.empty()) return false;
    return true;
}());

inline constexpr std::array<std::string_view, kCommandCount> kCommandVariants = [] {
    std::array<std::string_view, kCommandCount> out{};
    for (std::size_t i = 0; i < kCommandCount; ++i) out[i] = kScriptCommandRows[i].variant;
    return out;
}();

#define TAVRIK_ZONE_VARIANT(variant, name, place_key) #variant,
inline constexpr std::array<std::string_view, 18> kZoneVariants{TAVRIK_ZONE_ROWS(TAVRIK_ZONE_VARIANT)};
#undef TAVRIK_ZONE_VARIANT

inline constexpr std::array<std::string_view, 7> kKeySourceVariants{
    "Editor", "Board", "Palette", "Sidebar", "Field",
    "Window", "Plugin",
};

inline constexpr std::array<std::string_view, 117> kKeyVariants{
    "ArrowDown", "ArrowLeft", "ArrowRight", "ArrowUp", "Escape",
    "Tab", "Backspace", "Enter", "Space", "Insert",
    "Delete", "Home", "End", "PageUp", "PageDown",
    "Copy", "Cut", "Paste", "Colon", "Comma",
    "Backslash", "Slash", "Pipe", "Questionmark", "Exclamationmark",
    "OpenBracket", "CloseBracket", "OpenCurlyBracket", "CloseCurlyBracket", "Backtick",
    "Minus", "Period", "Plus", "Equals", "Semicolon",
    "Quote", "Num0", "Num1", "Num2", "Num3",
    "Num4", "Num5", "Num6", "Num7", "Num8",
    "Num9", "A", "B", "C", "D",
    "E", "F", "G", "H", "I",
    "J", "K", "L", "M", "N",
    "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X",
    "Y", "Z", "F1", "F2", "F3",
    "F4", "F5", "F6", "F7", "F8",
    "F9", "F10", "F11", "F12", "F13",
    "F14", "F15", "F16", "F17", "F18",
    "F19", "F20", "F21", "F22", "F23",
    "F24", "F25", "F26", "F27", "F28",
    "F29", "F30", "F31", "F32", "F33",
    "F34", "F35", "BrowserBack", "ShiftLeft", "ShiftRight",
    "ControlLeft", "ControlRight", "AltLeft", "AltRight", "SuperLeft",
    "SuperRight", "IntlBackslash",
};

inline constexpr std::array<std::string_view, 3> kIpcEventVariants{
    "Open", "Data", "Closed",
};

inline constexpr std::array<std::string_view, 5> kIpcClosedVariants{
    "Gone", "TooMuch", "Idle", "Stopped", "Refused",
};

// Texts in plain data, in variant order.

inline constexpr std::array<std::string_view, 27> kEventNames{
    "app.ready", "app.second_instance", "vault.opened", "note.opened",
    "note.closed", "note.changed", "note.saved", "note.created",
    "note.renamed", "note.deleted", "drawing.opened", "drawing.saved",
    "theme.changed", "command.ran", "sidebar.item", "key.down",
    "key.up", "hidden.changed", "zone.changed", "sound.wants",
    "sound.ended", "app.*", "vault.*", "note.*",
    "drawing.*", "key.*", "sound.*",
};

inline constexpr std::array<std::string_view, 109> kIconIds{
    "plus", "minus", "arrow-up", "arrow-down",
    "sun", "moon", "grip", "pin",
    "panel-right", "close", "chevron-right", "chevron-down",
    "sidebar", "search", "new-note", "vault",
    "lock", "file", "folder", "folder-open",
    "new-folder", "rename", "trash", "copy",
    "link", "image", "attachment", "list",
    "tag", "calendar", "number", "check",
    "clock", "reveal", "settings", "reset",
    "general", "appearance", "keyboard", "text",
    "width", "eye", "eye-off", "caret",
    "info", "arrow-left", "arrow-right", "minimize",
    "maximize", "fit", "fit-out", "restore",
    "alert", "bell", "bell-off", "star",
    "star-on", "help", "bulb", "quote",
    "plugin", "canvas", "align-left", "align-center",
    "align-right", "sort", "pointer", "pan",
    "type", "group", "connector", "replace",
    "replace-all", "bold", "italic", "strikethrough",
    "highlight", "code", "code-block", "heading",
    "bullet-list", "numbered-list", "task", "table",
    "divider", "undo", "redo", "cut",
    "paste", "select-all", "print", "graph",
    "rectangle", "diamond", "ellipse", "pen",
    "eraser", "play", "pause", "film",
    "music", "shapes", "text-color", "cloud",
    "file-code", "file-shell", "file-data", "file-text",
    "file-archive",
};

inline constexpr std::array<std::string_view, 55> kColorKeys{
    "callout_note", "callout_abstract", "callout_info", "callout_todo",
    "callout_tip", "callout_success", "callout_question", "callout_warning",
    "callout_failure", "callout_danger", "callout_bug", "callout_example",
    "callout_quote", "syntax_keyword", "syntax_string", "syntax_comment",
    "syntax_function", "syntax_type", "syntax_number", "syntax_property",
    "syntax_punctuation", "bg", "chrome", "sidebar",
    "tab_bar", "status_bar", "raised", "hover",
    "active", "border", "text", "text_muted",
    "text_faint", "heading", "accent", "accent_soft",
    "selection", "code_bg", "code_text", "link",
    "tag", "tag_bg", "highlight_bg", "quote_bar",
    "danger", "success", "warning", "added",
    "removed", "on_accent", "shadow", "scrim",
    "lightbox_bg", "lightbox_text", "lightbox_button",
};

inline constexpr std::array<std::string_view, 5> kToneNames{
    "plain", "soft", "primary", "danger",
    "tag",
};

inline constexpr std::array<std::string_view, 4> kSideNames{
    "left", "right", "above", "below",
};

inline constexpr std::array<std::string_view, 7> kMethodNames{
    "GET", "HEAD", "POST", "PUT",
    "PATCH", "DELETE", "OPTIONS",
};

inline constexpr std::array<std::string_view, kCommandCount> kCommandIds = [] {
    std::array<std::string_view, kCommandCount> out{};
    for (std::size_t i = 0; i < kCommandCount; ++i) out[i] = kScriptCommandRows[i].id;
    return out;
}();

#define TAVRIK_ZONE_NAME(variant, name, place_key) name,
inline constexpr std::array<std::string_view, 18> kZoneNames{TAVRIK_ZONE_ROWS(TAVRIK_ZONE_NAME)};
#undef TAVRIK_ZONE_NAME

inline constexpr std::array<std::string_view, 7> kKeySourceNames{
    "editor", "board", "palette", "sidebar",
    "field", "window", "plugin",
};

inline constexpr std::array<std::string_view, 117> kKeyNames{
    "arrow-down", "arrow-left", "arrow-right", "arrow-up",
    "escape", "tab", "backspace", "enter",
    "space", "insert", "delete", "home",
    "end", "page-up", "page-down", "copy",
    "cut", "paste", "colon", "comma",
    "backslash", "slash", "pipe", "questionmark",
    "exclamationmark", "open-bracket", "close-bracket", "open-curly-bracket",
    "close-curly-bracket", "backtick", "minus", "period",
    "plus", "equals", "semicolon", "quote",
    "0", "1", "2", "3",
    "4", "5", "6", "7",
    "8", "9", "a", "b",
    "c", "d", "e", "f",
    "g", "h", "i", "j",
    "k", "l", "m", "n",
    "o", "p", "q", "r",
    "s", "t", "u", "v",
    "w", "x", "y", "z",
    "f1", "f2", "f3", "f4",
    "f5", "f6", "f7", "f8",
    "f9", "f10", "f11", "f12",
    "f13", "f14", "f15", "f16",
    "f17", "f18", "f19", "f20",
    "f21", "f22", "f23", "f24",
    "f25", "f26", "f27", "f28",
    "f29", "f30", "f31", "f32",
    "f33", "f34", "f35", "browser-back",
    "shift-left", "shift-right", "control-left", "control-right",
    "alt-left", "alt-right", "super-left", "super-right",
    "intl-backslash",
};

inline constexpr std::array<std::string_view, 5> kClosedNames{
    "gone", "too-much", "idle", "stopped",
    "refused",
};

// Where zones::add puts an entry, in variant order.
#define TAVRIK_ZONE_PLACE_KEY(variant, name, place_key) place_key,
inline constexpr std::array<std::string_view, 18> kZonePlaceKeys{TAVRIK_ZONE_ROWS(TAVRIK_ZONE_PLACE_KEY)};
#undef TAVRIK_ZONE_PLACE_KEY

}  // namespace name_tables

struct ScriptEnumInfo {
    std::string_view module;  // "tavrik" or "tavrik::ipc"
    std::string_view name;    // the type's name within its module: "Icon", "Event"
    std::span<const std::string_view> variants;
    std::span<const std::string_view> texts;  // empty for the two socket enumerations
};

inline constexpr std::array<ScriptEnumInfo, kScriptEnumCount> kScriptEnums{{
    {"tavrik", "Event", name_tables::kEventVariants, name_tables::kEventNames},
    {"tavrik", "Icon", name_tables::kIconVariants, name_tables::kIconIds},
    {"tavrik", "Color", name_tables::kColorVariants, name_tables::kColorKeys},
    {"tavrik", "Tone", name_tables::kToneVariants, name_tables::kToneNames},
    {"tavrik", "Side", name_tables::kSideVariants, name_tables::kSideNames},
    {"tavrik", "Method", name_tables::kMethodVariants, name_tables::kMethodNames},
    {"tavrik", "Command", name_tables::kCommandVariants, name_tables::kCommandIds},
    {"tavrik", "Zone", name_tables::kZoneVariants, name_tables::kZoneNames},
    {"tavrik", "KeySource", name_tables::kKeySourceVariants, name_tables::kKeySourceNames},
    {"tavrik", "Key", name_tables::kKeyVariants, name_tables::kKeyNames},
    {"tavrik::ipc", "Event", name_tables::kIpcEventVariants, {}},
    {"tavrik::ipc", "Closed", name_tables::kIpcClosedVariants, {}},
}};

constexpr const ScriptEnumInfo& script_enum_info(ScriptEnum e) { return kScriptEnums[static_cast<std::size_t>(e)]; }

constexpr std::string_view event_name(Event v) { return name_tables::kEventNames[static_cast<std::size_t>(v)]; }
constexpr std::string_view icon_id(Icon v) { return name_tables::kIconIds[static_cast<std::size_t>(v)]; }
constexpr std::string_view color_key(Color v) { return name_tables::kColorKeys[static_cast<std::size_t>(v)]; }
constexpr std::string_view tone_name(Tone v) { return name_tables::kToneNames[static_cast<std::size_t>(v)]; }
constexpr std::string_view side_name(Side v) { return name_tables::kSideNames[static_cast<std::size_t>(v)]; }
constexpr std::string_view method_name(Method v) { return name_tables::kMethodNames[static_cast<std::size_t>(v)]; }
constexpr std::string_view command_id(Command v) { return name_tables::kCommandIds[static_cast<std::size_t>(v)]; }
constexpr std::string_view zone_name(Zone v) { return name_tables::kZoneNames[static_cast<std::size_t>(v)]; }
constexpr std::string_view key_source_name(KeySource v) {
    return name_tables::kKeySourceNames[static_cast<std::size_t>(v)];
}
constexpr std::string_view key_name(Key v) { return name_tables::kKeyNames[static_cast<std::size_t>(v)]; }
constexpr std::string_view closed_name(IpcClosed v) { return name_tables::kClosedNames[static_cast<std::size_t>(v)]; }

// The place key zones::add sends for a zone ("tray" for BoardTray, "header/notes" ...).
std::string zone_place_key(Zone zone);

// The key with exactly this name ("arrow-down", "5", "q"); nothing for any other text.
constexpr std::optional<Key> key_by_name(std::string_view name) {
    for (std::size_t i = 0; i < name_tables::kKeyNames.size(); ++i) {
        if (name_tables::kKeyNames[i] == name) return static_cast<Key>(i);
    }
    return std::nullopt;
}

// The source for one of the seven places a key goes; any other place is a fault of the
// program and throws std::logic_error.
KeySource key_source_for_place(std::string_view place);

// Shift, Control, Alt or Super, left or right.
constexpr bool key_is_modifier(Key k) { return k >= Key::ShiftLeft && k <= Key::SuperRight; }
constexpr bool key_is_digit(Key k) {
    std::string_view n = key_name(k);
    return n.size() == 1 && n[0] >= '0' && n[0] <= '9';
}
constexpr bool key_is_letter(Key k) {
    std::string_view n = key_name(k);
    return n.size() == 1 && n[0] >= 'a' && n[0] <= 'z';
}

// ---- with the script engine ----

// Which of the twelve enumerations a script value belongs to, and its variant number.
struct EnumValue {
    ScriptEnum type;
    std::size_t variant;
};
std::optional<EnumValue> script_enum_value(const Context& context, const Value& value);

// The text in plain data of a value of one of the ten enumerations of `tavrik` itself;
// nothing for any other value (the socket enumerations included).
std::optional<std::string_view> enum_value_name(const Context& context, const Value& value);

// Registers one enumeration into `module` (its path must be the enumeration's module): the
// variant test, the declaration, and a constructor per variant.
Result<void> install_script_enum(Module& module, ScriptEnum e);

// Registers Method, Command, KeySource, Key, Icon, Side, Tone, Zone and Color into the root
// module `tavrik`, then Key's methods is_modifier, is_letter and is_digit. Event and the
// socket enumerations are registered by the API installer itself.
Result<void> install_script_enums(Module& root);

}  // namespace tavrik::script
