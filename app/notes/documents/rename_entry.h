#pragma once
// Renaming or moving a vault item with everything that names it by path: the file (never
// replacing what is at the new place), its history, index and search entries, the links in
// other notes, the open tabs and the note's kept undo history.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fs/fs.h"

namespace tavrik {

struct App;
struct LinkLookup;

// Where a path is after a move: none when it was not the moved item or under it.
using Repoint = std::function<std::optional<std::filesystem::path>(const std::filesystem::path&)>;

// The move of `from` to `to`: a path equal to `from` or under it (component by component)
// becomes `to` joined with the rest.
Repoint repoint_through(std::filesystem::path from, std::filesystem::path to);

// Where `path` is now after `from` became `to`: its vault path when it lies in the open vault,
// its own text when no vault path can be formed; none when it was not under `from` or lands
// outside the open vault.
std::optional<std::string> repoint_path(const std::filesystem::path& from, const std::filesystem::path& to,
                                        const App& app, const std::filesystem::path& path);

struct RewriteCounts {
    std::uint64_t links = 0;
    std::uint64_t notes = 0;
    // Display names of the linking notes that could not be written; their links are unchanged.
    std::vector<std::string> failed;
    // Each note changed (where it is now) with the places, among its links, of those rewritten.
    std::map<std::filesystem::path, std::set<std::size_t>> rewritten;
};

// Two rewrites in a row as one: `later` ran after `earlier` and moved notes by `later_move`. A
// link or a note that both changed counts once.
RewriteCounts joined_counts(RewriteCounts earlier, RewriteCounts later, const Repoint& later_move);

// "Links in “A”, “B” couldn't be updated": said whenever a rewrite leaves links it could not
// change (a read-only tab, a failed write, a target its link kind cannot hold).
std::string links_not_updated(const std::vector<std::string>& failed);

// Rewrites every link that resolved (with the link lookup as it was before the move) to the
// old path or below it so that it names where `repoint` puts it (by a path from its note's
// folder, for a link that found it by path and names it by one); the moved notes' own links to
// items that stayed are written afresh where their old text would no longer find them (by path,
// for a link that found its item by path and names it by one). Open
// tabs are edited in their documents (one undo step each), except read-only ones, which count
// as failed; closed notes are written at once. `moved`, when the index already knows the moved
// notes by their new paths: where old_path is now, and their old paths.
struct MovedNotes {
    std::filesystem::path to;
    std::vector<std::filesystem::path> was;
};
RewriteCounts rewrite_links_to(App& app, const std::filesystem::path& old_path, const Repoint& repoint,
                               const MovedNotes* moved = nullptr);

// The lookup after the file or folder `from` became `to`, without reading the vault: the files
// there take their new paths, and each path or name key they held or now have goes to the
// first file in tree order that has it, as in a lookup built from the tree after the move.
void move_in_link_lookup(LinkLookup& links, const std::filesystem::path& from, const std::filesystem::path& to);

// On failure nothing has changed: a taken target gives already_exists, and a background save
// of a moved note that did not finish in time refuses the move. The link lookup follows the
// move at once, so a rename right after this one resolves links against the vault as it is;
// the rescan it starts brings the rest.
FsResult<RewriteCounts> rename_entry(App& app, const std::filesystem::path& old_path,
                                     const std::filesystem::path& new_path, double now);

// Moves the kept undo file of a note (vault paths) along with the note.
void move_kept_undo(App& app, std::string_view old_note, std::string_view new_note);

}  // namespace tavrik
