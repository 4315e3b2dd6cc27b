#pragma once
// The built-in commands: one code per command, each with a fixed id, label, section, scope and
// optional default chord. Constant; user bindings and run-time commands live in the registry.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/shell/commands/key_chord.h"

namespace tavrik::commands {

enum class Command : std::uint8_t {
    QuickOpen,
    CommandPalette,
    SearchNotes,
    ReplaceInNotes,
    Settings,
    AppCheckUpdates,
    AppUpdate,
    AppCrashReports,
    AppWelcome,
    AppReleaseNotes,
    OpenFolder,
    OpenVault,
    NewVault,
    VaultConnect,
    VaultSignOut,
    VaultNewFolder,
    VaultToggleHidden,
    VaultReload,
    NewNote,
    Save,
    RenameNote,
    NoteMove,
    NoteDuplicate,
    NoteExtract,
    NoteMerge,
    NoteCopyPath,
    NoteCopyMarkdown,
    NoteCopyPlainMarkdown,
    NoteRecentlyDeleted,
    VaultUnusedAttachments,
    NoteForgetDeleted,
    NoteEmptyDeleted,
    NoteExportPage,
    NoteExportMarkdown,
    NotePrint,
    NoteLinkTitles,
    NoteReveal,
    NoteRandom,
    NoteShowInSidebar,
    NoteFavourite,
    NoteFavourites,
    NoteInsertWaypoint,
    TrashNote,
    NoteDeleteForever,
    TemplateInsert,
    TemplateNew,
    OpenToday,
    PrevDaily,
    NextDaily,
    OpenThisWeek,
    OpenThisMonth,
    NextTab,
    PrevTab,
    CloseTab,
    TabsCloseOthers,
    TabsCloseAll,
    TabsReopenClosed,
    SplitRight,
    SplitDown,
    CloseSplit,
    ToggleSidebar,
    TogglePreview,
    ToggleProperties,
    ToggleLinks,
    ToggleOutline,
    ToggleHistory,
    ToggleNotices,
    ToggleQuiet,
    ViewToggleFrontMatter,
    ViewFocus,
    ViewFullscreen,
    ViewZoomIn,
    ViewZoomOut,
    ViewZoomReset,
    ThemePick,
    ThemePickIcons,
    ThemeToggleMode,
    BoardToolSelect,
    BoardToolHand,
    BoardToolText,
    BoardToolGroup,
    BoardToolArrow,
    BoardExport,
    FindInNote,
    ReplaceInNote,
    Undo,
    Redo,
    DuplicateLine,
    MoveLineUp,
    MoveLineDown,
    DeleteLine,
    InsertDate,
    InsertTime,
    Bold,
    Italic,
    Strikethrough,
    Highlight,
    InlineCode,
    TextColorRed,
    TextColorOrange,
    TextColorYellow,
    TextColorGreen,
    TextColorTeal,
    TextColorBlue,
    TextColorPurple,
    TextColorPink,
    TextColorGray,
    TextColorNone,
    Link,
    ToggleTask,
    FoldHere,
    Heading1,
    Heading2,
    Heading3,
    Heading4,
    Heading5,
    Heading6,
    InsertImage,
    AlignLeft,
    AlignCenter,
    AlignRight,
    BulletList,
    NumberedList,
    Quote,
    CodeBlock,
    Divider,
    TableRowAbove,
    TableRowBelow,
    TableDeleteRow,
    TableDelete,
    TableColumnLeft,
    TableColumnRight,
    TableDeleteColumn,
    TableMoveColumnLeft,
    TableMoveColumnRight,
    TableAlignLeft,
    TableAlignCenter,
    TableAlignRight,
    TableSortAscending,
    TableSortDescending,
    SelectAll,
    SelectLine,
    SelectNextOccurrence,
    AddCursorAbove,
    AddCursorBelow,
};

inline constexpr int command_count = 145;
// What the lookups answer for a text that is no built-in id.
inline constexpr Command no_command = static_cast<Command>(255);

// What a command acts on: the application, the focused note editor, or the board in front.
enum class CommandScope : std::uint8_t { App = 0, Editor = 1, Board = 2 };

// Valid for the codes 0 to 144.
std::string_view command_id(Command command);
std::string_view command_label(Command command);
std::string_view command_section(Command command);
// More words the palette finds a command by (the labels stay as they are: boards are made by
// "New canvas"), blank-separated; empty for most. Takes built-in and extra command ids.
std::string_view command_search_words(std::string_view id);
CommandScope command_scope(Command command);
std::optional<KeyChord> default_chord(Command command);

// The code whose id equals the text byte for byte; no_command when none does.
Command command_by_id(std::string_view id);

}  // namespace tavrik::commands
