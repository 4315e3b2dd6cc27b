#pragma once
// What one frame of the note editor hands back to the application: links to follow, commands
// to run, pictures and files to open, menus to show. Every field starts empty each frame; the
// editor acts on none of them itself.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/markdown/table.h"
#include "editor/layout/laid_line.h"
#include "shared/units.h"

namespace tavrik {

struct FollowLink {
    enum class Kind : std::uint8_t { Web = 0, Vault = 1 };
    Kind kind = Kind::Vault;
    std::string target;
    friend bool operator==(const FollowLink&, const FollowLink&) = default;
};

struct LightboxGallery {
    std::vector<std::string> sources;  // picture sources in the note's order
    std::size_t start = 0;
    friend bool operator==(const LightboxGallery&, const LightboxGallery&) = default;
};

struct DrawnBlocksView {
    std::vector<note_layout::DrawnSource> blocks;
    std::size_t start = 0;  // the clicked one
};

struct FileToOpen {
    std::string path;  // a vault path the layout resolved
    std::uint32_t page = 0;
    friend bool operator==(const FileToOpen&, const FileToOpen&) = default;
};

// A picture to show large: the vault path the picture store was asked with and its answer.
struct PictureToShow {
    std::string path;
    note_layout::PictureState picture;
};

struct ContextWord {
    CharIdx start;
    CharIdx end;
    std::string word;
    friend bool operator==(const ContextWord&, const ContextWord&) = default;
};

// A media control used on a media block; paths are vault paths the layout resolved.
struct MediaAction {
    enum class Kind : std::uint8_t { Play, Pause, Seek, BackToStart, OpenOutside };
    Kind kind = Kind::Play;
    std::string path;
    std::uint64_t seconds = 0;
    std::uint32_t nanoseconds = 0;
    friend bool operator==(const MediaAction&, const MediaAction&) = default;
};

struct TableMenuRequest {
    float x = 0.0f, y = 0.0f;
    LineIdx table_line;
    std::size_t row = 0;
    std::size_t column = 0;
    std::size_t row_count = 0;     // the header row included
    std::size_t column_count = 0;
    std::optional<Alignment> alignment;  // none past the table's columns
    bool column_handle = false;          // else a row handle
    friend bool operator==(const TableMenuRequest&, const TableMenuRequest&) = default;
};

struct ContextMenuRequest {
    bool requested = false;
    float x = 0.0f, y = 0.0f;
    friend bool operator==(const ContextMenuRequest&, const ContextMenuRequest&) = default;
};

struct EditorResponse {
    std::optional<FollowLink> link;
    std::vector<std::string> commands;
    std::optional<LightboxGallery> gallery;
    std::optional<DrawnBlocksView> drawn_blocks;
    std::optional<FileToOpen> file_to_open;
    std::optional<PictureToShow> picture;
    std::optional<ContextWord> context_word;
    std::optional<MediaAction> media;
    std::optional<TableMenuRequest> table_menu;
    ContextMenuRequest context_menu;
    bool open_properties = false;
};

}  // namespace tavrik
