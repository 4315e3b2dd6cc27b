#pragma once
// Following a link: a note, a heading in a note, a board and a card on it, a drawing, any
// other vault file, a web or mail address, or an address for another program; a missing
// note, board or drawing is made, unless the link names a file the vault leaves out (a name
// with a colon or a backslash, a note whose name starts with a dot): that is told and nothing
// is made. Programs never start without the user's yes.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/markdown/parsed_line.h"

namespace tavrik {

struct App;

// A vault link text read apart.
struct VaultLinkParts {
    std::string name;                     // before the first "|" or "#", trimmed
    std::optional<std::string> heading;   // "%20" read as a space
    std::optional<std::string> block_id;  // after "#^"
};
VaultLinkParts vault_link_parts(std::string_view text);

// The part before the first "|" or "#", trimmed of white space.
std::string link_base_name(std::string_view text);

// The vault path a missing link names: each "/"-separated part cleaned as a file name; an
// empty or emptied part adds no component ("a//b" is a/b), so no part climbs out of the
// vault. None when nothing is left.
std::optional<std::string> link_target_path(std::string_view name);

// An address (Url) is taken as written; a note link (Note) as written in a wiki or Markdown
// link: a name or path, then optionally "#heading" or "#^id", then optionally "|shown text".
// None does nothing.
void follow_link(App& app, std::optional<LinkTarget> target, double now);

// Writes the empty board (parent folders made), rescans and opens it;
// "Couldn't make a canvas: {}" on failure.
void create_empty_board(App& app, const std::filesystem::path& path, double now);

// The note a followed link names: the automatic properties as its text, made and opened.
void create_linked_note(App& app, const std::filesystem::path& path, double now);

// An empty drawing at the path (or the next free name beside it), opened in a tab.
void new_drawing_at(App& app, const std::filesystem::path& path, double now);

// The 28 bytes of a board with no cards and no arrows.
inline constexpr std::string_view kEmptyBoardText = "{\n\t\"nodes\":[],\n\t\"edges\":[]\n}";

}  // namespace tavrik
