#pragma once
// The built-in commands, one row each, in the order of the window's command codes. A data
// header: each library that needs the rows expands them with a macro of its own, which takes
//   (code, id, label, section, scope, chord, script_variant, script_place)
// `code` names the window's command code; `id` is the command's fixed text id, used in key
// bindings, menus and by plugins; `label` and `section` are what the palette shows; `scope` is
// App, Editor or Board; `chord` is the default key chord, CHORD(fields of a KeyChord),
// CHORD2((fields), (fields)) for a command with a second one, or NO_CHORD; `script_variant`
// names the command in the script enumeration `tavrik::Command`, where it has the number
// `script_place`. Plugins keep those numbers: a new command takes the
// next free one, wherever its row stands.

// clang-format off
#define TAVRIK_COMMAND_ROWS(TAVRIK_ROW) \
    TAVRIK_ROW(QuickOpen, "quick_open", "Quick open", "App", App, CHORD(.command = true, .key = Key::P), QuickOpen, 0) \
    TAVRIK_ROW(CommandPalette, "command_palette", "Command palette", "App", App, CHORD(.shift = true, .command = true, .key = Key::P), CommandPalette, 1) \
    TAVRIK_ROW(SearchNotes, "search_notes", "Search in notes", "App", App, CHORD(.shift = true, .command = true, .key = Key::F), SearchNotes, 2) \
    TAVRIK_ROW(ReplaceInNotes, "replace_in_notes", "Replace in all notes", "App", App, NO_CHORD, ReplaceInNotes, 3) \
    TAVRIK_ROW(Settings, "settings", "Settings", "App", App, CHORD(.command = true, .key = Key::Comma), Settings, 4) \
    TAVRIK_ROW(AppCheckUpdates, "app.check_updates", "Check for updates", "App", App, NO_CHORD, CheckForUpdates, 5) \
    TAVRIK_ROW(AppUpdate, "app.update", "Restart to update", "App", App, NO_CHORD, RestartToUpdate, 6) \
    TAVRIK_ROW(AppCrashReports, "app.crash_reports", "Show crash reports", "App", App, NO_CHORD, ShowCrashReports, 7) \
    TAVRIK_ROW(AppWelcome, "app.welcome", "Welcome tour", "App", App, NO_CHORD, WelcomeTour, 8) \
    TAVRIK_ROW(AppReleaseNotes, "app.release_notes", "Show release notes", "App", App, NO_CHORD, ReleaseNotes, 9) \
    TAVRIK_ROW(OpenFolder, "open_folder", "Open folder", "Vault", App, CHORD(.shift = true, .command = true, .key = Key::O), OpenFolder, 10) \
    TAVRIK_ROW(OpenVault, "open_vault", "Open an encrypted vault", "Vault", App, NO_CHORD, OpenVault, 11) \
    TAVRIK_ROW(NewVault, "new_vault", "New encrypted vault", "Vault", App, NO_CHORD, NewVault, 12) \
    TAVRIK_ROW(VaultConnect, "vault.connect", "Connect to a server", "Vault", App, NO_CHORD, ConnectServer, 13) \
    TAVRIK_ROW(VaultSignOut, "vault.sign_out", "Sign out of this vault's server", "Vault", App, NO_CHORD, SignOutServer, 14) \
    TAVRIK_ROW(VaultNewFolder, "vault.new_folder", "New folder", "Vault", App, NO_CHORD, NewFolder, 15) \
    TAVRIK_ROW(VaultToggleHidden, "vault.toggle_hidden", "Show or hide hidden items", "Vault", App, NO_CHORD, ToggleHidden, 16) \
    TAVRIK_ROW(VaultReload, "vault.reload", "Reload files", "Vault", App, NO_CHORD, ReloadVault, 17) \
    TAVRIK_ROW(NewNote, "new_note", "New note", "Note", App, CHORD(.command = true, .key = Key::N), NewNote, 18) \
    TAVRIK_ROW(Save, "save", "Save", "Note", App, CHORD(.command = true, .key = Key::S), Save, 19) \
    TAVRIK_ROW(RenameNote, "rename_note", "Rename note", "Note", App, CHORD(.key = Key::F2), RenameNote, 20) \
    TAVRIK_ROW(NoteMove, "note.move", "Move note to…", "Note", App, NO_CHORD, MoveNote, 21) \
    TAVRIK_ROW(NoteDuplicate, "note.duplicate", "Duplicate", "Note", App, NO_CHORD, DuplicateNote, 22) \
    TAVRIK_ROW(NoteExtract, "note.extract", "Extract selection to a new note", "Note", App, NO_CHORD, ExtractToNote, 25) \
    TAVRIK_ROW(NoteMerge, "note.merge", "Merge into another note…", "Note", App, NO_CHORD, MergeInto, 26) \
    TAVRIK_ROW(NoteCopyPath, "note.copy_path", "Copy path", "Note", App, NO_CHORD, CopyPath, 23) \
    TAVRIK_ROW(NoteCopyMarkdown, "note.copy_markdown", "Copy its markdown", "Note", App, NO_CHORD, CopyMarkdown, 24) \
    TAVRIK_ROW(NoteCopyPlainMarkdown, "note.copy_plain_markdown", "Copy as plain markdown", "Note", App, NO_CHORD, CopyPlainMarkdown, 27) \
    TAVRIK_ROW(NoteRecentlyDeleted, "note.recently_deleted", "Recently deleted…", "Note", App, NO_CHORD, RecentlyDeleted, 28) \
    TAVRIK_ROW(VaultUnusedAttachments, "vault.unused_attachments", "Find unused attachments…", "Vault", App, NO_CHORD, UnusedAttachments, 29) \
    TAVRIK_ROW(NoteForgetDeleted, "note.forget_deleted", "Delete from Recently deleted…", "Note", App, NO_CHORD, ForgetDeleted, 30) \
    TAVRIK_ROW(NoteEmptyDeleted, "note.empty_deleted", "Empty Recently deleted…", "Note", App, NO_CHORD, EmptyDeleted, 31) \
    TAVRIK_ROW(NoteExportPage, "note.export_page", "Export as a web page…", "Note", App, NO_CHORD, ExportPage, 32) \
    TAVRIK_ROW(NoteExportMarkdown, "note.export_markdown", "Export as plain markdown…", "Note", App, NO_CHORD, ExportMarkdown, 33) \
    TAVRIK_ROW(NotePrint, "note.print", "Print…", "Note", App, NO_CHORD, PrintNote, 34) \
    TAVRIK_ROW(NoteLinkTitles, "note.link_titles", "Name links after their pages", "Note", App, NO_CHORD, LinkTitles, 35) \
    TAVRIK_ROW(NoteReveal, "note.reveal", "Show in folder", "Note", App, NO_CHORD, RevealNote, 36) \
    TAVRIK_ROW(NoteRandom, "note.random", "Open random note", "Note", App, NO_CHORD, RandomNote, 37) \
    TAVRIK_ROW(NoteShowInSidebar, "note.show_in_sidebar", "Show in sidebar", "Note", App, NO_CHORD, ShowInSidebar, 38) \
    TAVRIK_ROW(NoteFavourite, "note.favourite", "Favourite this note", "Note", App, CHORD(.shift = true, .command = true, .key = Key::B), Favourite, 39) \
    TAVRIK_ROW(NoteFavourites, "note.favourites", "Open a favourite…", "Note", App, NO_CHORD, OpenFavourite, 40) \
    TAVRIK_ROW(NoteInsertWaypoint, "note.insert_waypoint", "Insert folder contents (waypoint)", "Note", App, NO_CHORD, InsertWaypoint, 41) \
    TAVRIK_ROW(TrashNote, "trash_note", "Delete note", "Note", App, CHORD(.shift = true, .command = true, .key = Key::Backspace), TrashNote, 42) \
    TAVRIK_ROW(NoteDeleteForever, "note.delete_forever", "Delete note permanently…", "Note", App, CHORD(.shift = true, .key = Key::Delete), DeleteForever, 43) \
    TAVRIK_ROW(TemplateInsert, "template.insert", "Insert template", "Note", App, NO_CHORD, InsertTemplate, 44) \
    TAVRIK_ROW(TemplateNew, "template.new", "New note from template", "Note", App, NO_CHORD, NewFromTemplate, 45) \
    TAVRIK_ROW(OpenToday, "open_today", "Open today's note", "Daily notes", App, CHORD(.shift = true, .command = true, .key = Key::D), OpenToday, 52) \
    TAVRIK_ROW(PrevDaily, "prev_daily", "Previous daily note", "Daily notes", App, CHORD(.alt = true, .command = true, .key = Key::OpenBracket), PrevDaily, 53) \
    TAVRIK_ROW(NextDaily, "next_daily", "Next daily note", "Daily notes", App, CHORD(.alt = true, .command = true, .key = Key::CloseBracket), NextDaily, 54) \
    TAVRIK_ROW(OpenThisWeek, "open_this_week", "Open this week's note", "Daily notes", App, NO_CHORD, OpenThisWeek, 55) \
    TAVRIK_ROW(OpenThisMonth, "open_this_month", "Open this month's note", "Daily notes", App, NO_CHORD, OpenThisMonth, 56) \
    TAVRIK_ROW(NextTab, "next_tab", "Next tab", "Tabs", App, CHORD(.ctrl = true, .key = Key::Tab), NextTab, 57) \
    TAVRIK_ROW(PrevTab, "prev_tab", "Previous tab", "Tabs", App, CHORD(.ctrl = true, .shift = true, .key = Key::Tab), PrevTab, 58) \
    TAVRIK_ROW(CloseTab, "close_tab", "Close tab", "Tabs", App, CHORD(.command = true, .key = Key::W), CloseTab, 59) \
    TAVRIK_ROW(TabsCloseOthers, "tabs.close_others", "Close other tabs", "Tabs", App, NO_CHORD, CloseOtherTabs, 60) \
    TAVRIK_ROW(TabsCloseAll, "tabs.close_all", "Close all tabs", "Tabs", App, NO_CHORD, CloseAllTabs, 61) \
    TAVRIK_ROW(TabsReopenClosed, "tabs.reopen_closed", "Reopen closed tab", "Tabs", App, CHORD(.shift = true, .command = true, .key = Key::T), ReopenClosedTab, 62) \
    TAVRIK_ROW(SplitRight, "split_right", "Split right", "Tabs", App, CHORD(.alt = true, .command = true, .key = Key::Backslash), SplitRight, 63) \
    TAVRIK_ROW(SplitDown, "split_down", "Split down", "Tabs", App, CHORD(.alt = true, .command = true, .key = Key::Minus), SplitDown, 64) \
    TAVRIK_ROW(CloseSplit, "close_split", "Close split", "Tabs", App, CHORD(.alt = true, .command = true, .key = Key::W), CloseSplit, 65) \
    TAVRIK_ROW(ToggleSidebar, "toggle_sidebar", "Toggle sidebar", "View", App, CHORD(.command = true, .key = Key::Backslash), ToggleSidebar, 66) \
    TAVRIK_ROW(TogglePreview, "toggle_preview", "Toggle live preview", "View", App, CHORD(.command = true, .key = Key::E), TogglePreview, 67) \
    TAVRIK_ROW(ToggleProperties, "toggle_properties", "Toggle properties", "View", App, CHORD(.shift = true, .command = true, .key = Key::I), ToggleProperties, 68) \
    TAVRIK_ROW(ToggleLinks, "toggle_links", "Toggle links", "View", App, CHORD(.shift = true, .command = true, .key = Key::L), ToggleLinks, 69) \
    TAVRIK_ROW(ToggleOutline, "toggle_outline", "Toggle outline", "View", App, CHORD(.alt = true, .command = true, .key = Key::O), ToggleOutline, 70) \
    TAVRIK_ROW(ToggleHistory, "toggle_history", "Toggle history", "View", App, NO_CHORD, ToggleHistory, 71) \
    TAVRIK_ROW(ToggleNotices, "toggle_notices", "Toggle notifications", "View", App, NO_CHORD, ToggleNotices, 72) \
    TAVRIK_ROW(ToggleQuiet, "toggle_quiet", "Toggle do not disturb", "View", App, NO_CHORD, ToggleQuiet, 73) \
    TAVRIK_ROW(ViewToggleFrontMatter, "view.toggle_front_matter", "Toggle front matter", "View", App, NO_CHORD, ToggleFrontMatter, 74) \
    TAVRIK_ROW(ViewFocus, "view.focus", "Focus mode", "View", App, NO_CHORD, FocusMode, 75) \
    TAVRIK_ROW(ViewFullscreen, "view.fullscreen", "Toggle full screen", "View", App, CHORD(.key = Key::F11), Fullscreen, 76) \
    TAVRIK_ROW(ViewZoomIn, "view.zoom_in", "Zoom in", "View", App, CHORD(.command = true, .key = Key::Equals), ZoomIn, 77) \
    TAVRIK_ROW(ViewZoomOut, "view.zoom_out", "Zoom out", "View", App, CHORD(.command = true, .key = Key::Minus), ZoomOut, 78) \
    TAVRIK_ROW(ViewZoomReset, "view.zoom_reset", "Reset zoom", "View", App, CHORD(.command = true, .key = Key::Num0), ZoomReset, 79) \
    TAVRIK_ROW(ThemePick, "theme.pick", "Change theme", "Theme", App, NO_CHORD, PickTheme, 80) \
    TAVRIK_ROW(ThemePickIcons, "theme.pick_icons", "Change icon pack", "Theme", App, NO_CHORD, PickIconPack, 81) \
    TAVRIK_ROW(ThemeToggleMode, "theme.toggle_mode", "Switch light and dark", "Theme", App, NO_CHORD, ToggleDarkMode, 82) \
    TAVRIK_ROW(BoardToolSelect, "board.tool.select", "Select and move tool", "Board", Board, CHORD(.key = Key::V), BoardSelectTool, 46) \
    TAVRIK_ROW(BoardToolHand, "board.tool.hand", "Pan tool", "Board", Board, CHORD(.key = Key::H), BoardHandTool, 47) \
    TAVRIK_ROW(BoardToolText, "board.tool.text", "Text card tool", "Board", Board, CHORD(.key = Key::T), BoardTextTool, 48) \
    TAVRIK_ROW(BoardToolGroup, "board.tool.group", "Group tool", "Board", Board, CHORD(.key = Key::G), BoardGroupTool, 49) \
    TAVRIK_ROW(BoardToolArrow, "board.tool.arrow", "Arrow tool", "Board", Board, CHORD(.key = Key::A), BoardArrowTool, 50) \
    TAVRIK_ROW(BoardExport, "board.export", "Export the board", "Board", Board, NO_CHORD, BoardExport, 51) \
    TAVRIK_ROW(FindInNote, "find_in_note", "Find in note", "Edit", Editor, CHORD(.command = true, .key = Key::F), FindInNote, 83) \
    TAVRIK_ROW(ReplaceInNote, "replace_in_note", "Replace in note", "Edit", Editor, CHORD(.command = true, .key = Key::H), ReplaceInNote, 84) \
    TAVRIK_ROW(Undo, "undo", "Undo", "Edit", Editor, CHORD(.command = true, .key = Key::Z), Undo, 85) \
    TAVRIK_ROW(Redo, "redo", "Redo", "Edit", Editor, CHORD(.shift = true, .command = true, .key = Key::Z), Redo, 86) \
    TAVRIK_ROW(DuplicateLine, "duplicate_line", "Duplicate line", "Edit", Editor, CHORD(.alt = true, .shift = true, .key = Key::ArrowDown), DuplicateLine, 87) \
    TAVRIK_ROW(MoveLineUp, "move_line_up", "Move line up", "Edit", Editor, CHORD(.alt = true, .key = Key::ArrowUp), MoveLineUp, 88) \
    TAVRIK_ROW(MoveLineDown, "move_line_down", "Move line down", "Edit", Editor, CHORD(.alt = true, .key = Key::ArrowDown), MoveLineDown, 89) \
    TAVRIK_ROW(DeleteLine, "delete_line", "Delete line", "Edit", Editor, CHORD(.shift = true, .command = true, .key = Key::K), DeleteLine, 90) \
    TAVRIK_ROW(InsertDate, "insert_date", "Insert today's date", "Edit", Editor, NO_CHORD, InsertDate, 91) \
    TAVRIK_ROW(InsertTime, "insert_time", "Insert current time", "Edit", Editor, NO_CHORD, InsertTime, 92) \
    TAVRIK_ROW(Bold, "bold", "Bold", "Format", Editor, CHORD(.command = true, .key = Key::B), Bold, 93) \
    TAVRIK_ROW(Italic, "italic", "Italic", "Format", Editor, CHORD(.command = true, .key = Key::I), Italic, 94) \
    TAVRIK_ROW(Strikethrough, "strikethrough", "Strikethrough", "Format", Editor, CHORD(.shift = true, .command = true, .key = Key::X), Strikethrough, 95) \
    TAVRIK_ROW(Highlight, "highlight", "Highlight", "Format", Editor, CHORD(.shift = true, .command = true, .key = Key::H), Highlight, 96) \
    TAVRIK_ROW(InlineCode, "inline_code", "Inline code", "Format", Editor, NO_CHORD, InlineCode, 97) \
    TAVRIK_ROW(TextColorRed, "text_color_red", "Text color: red", "Format", Editor, NO_CHORD, TextColorRed, 98) \
    TAVRIK_ROW(TextColorOrange, "text_color_orange", "Text color: orange", "Format", Editor, NO_CHORD, TextColorOrange, 99) \
    TAVRIK_ROW(TextColorYellow, "text_color_yellow", "Text color: yellow", "Format", Editor, NO_CHORD, TextColorYellow, 100) \
    TAVRIK_ROW(TextColorGreen, "text_color_green", "Text color: green", "Format", Editor, NO_CHORD, TextColorGreen, 101) \
    TAVRIK_ROW(TextColorTeal, "text_color_teal", "Text color: teal", "Format", Editor, NO_CHORD, TextColorTeal, 102) \
    TAVRIK_ROW(TextColorBlue, "text_color_blue", "Text color: blue", "Format", Editor, NO_CHORD, TextColorBlue, 103) \
    TAVRIK_ROW(TextColorPurple, "text_color_purple", "Text color: purple", "Format", Editor, NO_CHORD, TextColorPurple, 104) \
    TAVRIK_ROW(TextColorPink, "text_color_pink", "Text color: pink", "Format", Editor, NO_CHORD, TextColorPink, 105) \
    TAVRIK_ROW(TextColorGray, "text_color_gray", "Text color: gray", "Format", Editor, NO_CHORD, TextColorGray, 106) \
    TAVRIK_ROW(TextColorNone, "text_color_none", "Remove text color", "Format", Editor, NO_CHORD, TextColorNone, 107) \
    TAVRIK_ROW(Link, "link", "Insert link", "Format", Editor, CHORD(.command = true, .key = Key::K), Link, 108) \
    TAVRIK_ROW(ToggleTask, "toggle_task", "Toggle task", "Format", Editor, CHORD(.command = true, .key = Key::Enter), ToggleTask, 109) \
    TAVRIK_ROW(FoldHere, "fold_here", "Fold or unfold here", "Edit", Editor, NO_CHORD, FoldHere, 110) \
    TAVRIK_ROW(Heading1, "heading_1", "Heading 1", "Format", Editor, NO_CHORD, Heading1, 111) \
    TAVRIK_ROW(Heading2, "heading_2", "Heading 2", "Format", Editor, NO_CHORD, Heading2, 112) \
    TAVRIK_ROW(Heading3, "heading_3", "Heading 3", "Format", Editor, NO_CHORD, Heading3, 113) \
    TAVRIK_ROW(Heading4, "heading_4", "Heading 4", "Format", Editor, NO_CHORD, Heading4, 114) \
    TAVRIK_ROW(Heading5, "heading_5", "Heading 5", "Format", Editor, NO_CHORD, Heading5, 115) \
    TAVRIK_ROW(Heading6, "heading_6", "Heading 6", "Format", Editor, NO_CHORD, Heading6, 116) \
    TAVRIK_ROW(InsertImage, "insert_image", "Insert a picture", "Format", Editor, NO_CHORD, InsertImage, 117) \
    TAVRIK_ROW(AlignLeft, "align_left", "Align left", "Format", Editor, NO_CHORD, AlignLeft, 118) \
    TAVRIK_ROW(AlignCenter, "align_center", "Align center", "Format", Editor, NO_CHORD, AlignCenter, 119) \
    TAVRIK_ROW(AlignRight, "align_right", "Align right", "Format", Editor, NO_CHORD, AlignRight, 120) \
    TAVRIK_ROW(BulletList, "bullet_list", "Bulleted list", "Format", Editor, NO_CHORD, BulletList, 121) \
    TAVRIK_ROW(NumberedList, "numbered_list", "Numbered list", "Format", Editor, NO_CHORD, NumberedList, 122) \
    TAVRIK_ROW(Quote, "quote", "Quote", "Format", Editor, NO_CHORD, Quote, 123) \
    TAVRIK_ROW(CodeBlock, "code_block", "Code block", "Format", Editor, NO_CHORD, CodeBlock, 124) \
    TAVRIK_ROW(Divider, "divider", "Divider", "Format", Editor, NO_CHORD, Divider, 125) \
    TAVRIK_ROW(TableRowAbove, "table.row_above", "Insert row above", "Table", Editor, NO_CHORD, TableRowAbove, 131) \
    TAVRIK_ROW(TableRowBelow, "table.row_below", "Insert row below", "Table", Editor, NO_CHORD, TableRowBelow, 132) \
    TAVRIK_ROW(TableDeleteRow, "table.delete_row", "Delete row", "Table", Editor, NO_CHORD, TableDeleteRow, 133) \
    TAVRIK_ROW(TableDelete, "table.delete", "Delete table", "Table", Editor, NO_CHORD, TableDelete, 134) \
    TAVRIK_ROW(TableColumnLeft, "table.column_left", "Insert column left", "Table", Editor, NO_CHORD, TableColumnLeft, 135) \
    TAVRIK_ROW(TableColumnRight, "table.column_right", "Insert column right", "Table", Editor, NO_CHORD, TableColumnRight, 136) \
    TAVRIK_ROW(TableDeleteColumn, "table.delete_column", "Delete column", "Table", Editor, NO_CHORD, TableDeleteColumn, 137) \
    TAVRIK_ROW(TableMoveColumnLeft, "table.move_column_left", "Move column left", "Table", Editor, NO_CHORD, TableMoveColumnLeft, 138) \
    TAVRIK_ROW(TableMoveColumnRight, "table.move_column_right", "Move column right", "Table", Editor, NO_CHORD, TableMoveColumnRight, 139) \
    TAVRIK_ROW(TableAlignLeft, "table.align_left", "Align column left", "Table", Editor, NO_CHORD, TableAlignLeft, 140) \
    TAVRIK_ROW(TableAlignCenter, "table.align_center", "Align column center", "Table", Editor, NO_CHORD, TableAlignCenter, 141) \
    TAVRIK_ROW(TableAlignRight, "table.align_right", "Align column right", "Table", Editor, NO_CHORD, TableAlignRight, 142) \
    TAVRIK_ROW(TableSortAscending, "table.sort_ascending", "Sort by column, ascending", "Table", Editor, NO_CHORD, TableSortAscending, 143) \
    TAVRIK_ROW(TableSortDescending, "table.sort_descending", "Sort by column, descending", "Table", Editor, NO_CHORD, TableSortDescending, 144) \
    TAVRIK_ROW(SelectAll, "select_all", "Select all", "Selection", Editor, CHORD(.command = true, .key = Key::A), SelectAll, 126) \
    TAVRIK_ROW(SelectLine, "select_line", "Select line", "Selection", Editor, CHORD(.command = true, .key = Key::L), SelectLine, 127) \
    TAVRIK_ROW(SelectNextOccurrence, "select_next_occurrence", "Select next occurrence", "Selection", Editor, CHORD(.command = true, .key = Key::D), SelectNextOccurrence, 128) \
    TAVRIK_ROW(AddCursorAbove, "add_cursor_above", "Add cursor above", "Selection", Editor, CHORD(.alt = true, .command = true, .key = Key::ArrowUp), AddCursorAbove, 129) \
    TAVRIK_ROW(AddCursorBelow, "add_cursor_below", "Add cursor below", "Selection", Editor, CHORD(.alt = true, .command = true, .key = Key::ArrowDown), AddCursorBelow, 130) \
    TAVRIK_ROW(BoardMoveLeft, "board.move_left", "Move the selection left", "Board", Board, CHORD(.key = Key::ArrowLeft), BoardMoveLeft, 145) \
    TAVRIK_ROW(BoardMoveRight, "board.move_right", "Move the selection right", "Board", Board, CHORD(.key = Key::ArrowRight), BoardMoveRight, 146) \
    TAVRIK_ROW(BoardMoveUp, "board.move_up", "Move the selection up", "Board", Board, CHORD(.key = Key::ArrowUp), BoardMoveUp, 147) \
    TAVRIK_ROW(BoardMoveDown, "board.move_down", "Move the selection down", "Board", Board, CHORD(.key = Key::ArrowDown), BoardMoveDown, 148) \
    TAVRIK_ROW(BoardMoveLeftFar, "board.move_left_far", "Move the selection left by ten", "Board", Board, CHORD(.shift = true, .key = Key::ArrowLeft), BoardMoveLeftFar, 149) \
    TAVRIK_ROW(BoardMoveRightFar, "board.move_right_far", "Move the selection right by ten", "Board", Board, CHORD(.shift = true, .key = Key::ArrowRight), BoardMoveRightFar, 150) \
    TAVRIK_ROW(BoardMoveUpFar, "board.move_up_far", "Move the selection up by ten", "Board", Board, CHORD(.shift = true, .key = Key::ArrowUp), BoardMoveUpFar, 151) \
    TAVRIK_ROW(BoardMoveDownFar, "board.move_down_far", "Move the selection down by ten", "Board", Board, CHORD(.shift = true, .key = Key::ArrowDown), BoardMoveDownFar, 152) \
    TAVRIK_ROW(BoardDeselect, "board.deselect", "Back to the select tool, then select nothing", "Board", Board, CHORD(.key = Key::Escape), BoardDeselect, 153) \
    TAVRIK_ROW(BoardDelete, "board.delete", "Delete the selection", "Board", Board, CHORD2((.key = Key::Delete), (.key = Key::Backspace)), BoardDelete, 154) \
    TAVRIK_ROW(BoardEdit, "board.edit", "Edit the selected card", "Board", Board, CHORD(.key = Key::Enter), BoardEdit, 155) \
    TAVRIK_ROW(BoardUndo, "board.undo", "Undo on the board", "Board", Board, CHORD(.command = true, .key = Key::Z), BoardUndo, 156) \
    TAVRIK_ROW(BoardRedo, "board.redo", "Redo on the board", "Board", Board, CHORD2((.shift = true, .command = true, .key = Key::Z), (.command = true, .key = Key::Y)), BoardRedo, 157) \
    TAVRIK_ROW(BoardSelectAll, "board.select_all", "Select everything on the board", "Board", Board, CHORD(.command = true, .key = Key::A), BoardSelectAll, 158) \
    TAVRIK_ROW(BoardDuplicate, "board.duplicate", "Duplicate the selection", "Board", Board, CHORD(.command = true, .key = Key::D), BoardDuplicate, 159) \
    TAVRIK_ROW(BoardZoomActual, "board.zoom_actual", "Zoom the board to 100%", "Board", Board, NO_CHORD, BoardZoomActual, 160) \
    TAVRIK_ROW(BoardFit, "board.fit", "Show the whole board", "Board", Board, CHORD(.shift = true, .key = Key::Num1), BoardFit, 161)
// clang-format on
