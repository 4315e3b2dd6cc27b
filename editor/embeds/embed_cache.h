#pragma once
// What embeds show: embedded notes, code listings and board cards, read once and kept until
// their file changes, and the byte lengths of files shown as cards. UI thread only; loads run
// inside the layout. Files are read through the vault's Fs, or from disk only when they lie
// inside the vault's root (links resolved), so a note cannot embed a file from elsewhere.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/markdown/parse_options.h"
#include "core/markdown/parsed_line.h"
#include "core/text/rope.h"
#include "core/vault/column_groups.h"
#include "core/vault/path_compare.h"
#include "editor/code/code_blocks.h"
#include "editor/embeds/board_reader.h"
#include "fs/fs.h"

namespace tavrik {

using EmbedInstant = std::chrono::steady_clock::time_point;
using EmbedLineRange = std::pair<std::uint64_t, std::uint64_t>;  // end excluded

struct EmbedContent {
    std::vector<ParsedLine> lines;
    std::vector<BlockGroup> column_blocks;  // ::: column blocks with their columns' lines
    std::optional<std::string> language;  // code listings: the lower-cased file-kind key
    Rope text;
    std::shared_ptr<HighlightBlocks> highlights = std::make_shared<HighlightBlocks>();
    // Memos; the only parts that change after the document is made.
    mutable std::map<std::string, std::optional<EmbedLineRange>, std::less<>> sections;
    mutable std::optional<std::uint64_t> highlighted_at;
};

struct NoteEmbedEntry {
    EmbedInstant probed_at;
    EmbedInstant used_at;
    std::shared_ptr<const EmbedContent> doc;
    std::optional<FsTime> modified;
};

struct BoardEmbedEntry {
    EmbedInstant probed_at;
    EmbedInstant used_at;
    std::shared_ptr<const EmbedBoard> board;
    std::unordered_map<std::string, std::shared_ptr<const EmbedContent>> cards;
    std::optional<FsTime> modified;
};

struct FileSizeEntry {
    std::optional<std::uint64_t> length;
    EmbedInstant probed_at;
};

inline constexpr std::size_t embed_code_max_bytes = 65'536;

struct EmbedCache {
    std::unordered_map<std::filesystem::path, NoteEmbedEntry, PathHash> notes;
    std::unordered_map<std::filesystem::path, BoardEmbedEntry, PathHash> boards;
    std::unordered_map<std::filesystem::path, FileSizeEntry, PathHash> sizes;
    std::shared_ptr<BoardReader> board_reader = std::make_shared<CanvasBoardReader>();
    std::function<EmbedInstant()> clock = [] { return std::chrono::steady_clock::now(); };
};

std::shared_ptr<const EmbedContent> load_embed(EmbedCache& cache, Fs& fs,
                                           const std::filesystem::path& target,
                                           const ParseOptions& options);
std::shared_ptr<const EmbedBoard> embed_board(EmbedCache& cache, Fs& fs,
                                                   const std::filesystem::path& board);
std::shared_ptr<const EmbedContent> embed_text_content(EmbedCache& cache, const std::filesystem::path& board,
                                               std::string_view card_id, std::string_view card_text,
                                               const ParseOptions& options);
std::optional<std::uint64_t> embedded_file_size(EmbedCache& cache, Fs& fs,
                                                const std::filesystem::path& file);
// The lines a fragment names: a heading's section (the heading line first), or with "^id" the
// block that ends in that id (a paragraph, a list item, or the block above a line holding only
// the id); without a fragment the whole text after the front matter and leading blank lines.
// None when the fragment names nothing.
std::optional<EmbedLineRange> embed_fragment_lines(const EmbedContent& doc, std::optional<std::string_view> heading);
// The document's highlight list, made again when the highlighter's languages changed.
const std::shared_ptr<HighlightBlocks>& embed_highlights(const EmbedContent& doc,
                                                         CodeHighlighter& highlighter);
EmbedContent embed_content_from_text(std::string_view text, const ParseOptions& options);
void invalidate_embeds(EmbedCache& cache, const std::filesystem::path& path);
void prune_embed_cache(EmbedCache& cache);

// A note shown on a board's file card is read only when it is at most this large.
inline constexpr std::uint64_t kMaxNoteCardBytes = std::uint64_t{4} << 20;

// A note file shown on a board's file card, read through the vault at most every 2 seconds.
struct BoardNoteText {
    std::optional<std::uint64_t> modified;  // nanoseconds, when last read
    std::string text;                       // empty when reading failed
    std::uint64_t revision = 0;             // moved by every read
    double last_check = -1.0e300;
    double last_used = 0.0;
    bool too_large = false;
};
using BoardNoteTexts = std::map<std::string, BoardNoteText>;  // by vault path

// The text of a note file card, read again when its file changed (checked every 2 s).
const BoardNoteText& board_note_text(BoardNoteTexts& texts, Fs* fs, const std::string& path, double now);
// Drops the texts not shown for 10 s.
void evict_note_texts(BoardNoteTexts& texts, double now);
// The part under the first heading titled as `#Heading` names (ASCII case ignored), up to the
// next heading of its level or above; the whole text for no subpath, a block ("#^") or no match.
std::string_view note_section(std::string_view text, const std::optional<std::string>& subpath);

// Whether a file that is not a note is embedded as a listing of its text: code, shell, data
// and text files.
bool embeds_as_listing(const std::filesystem::path& path);

// A code, script, data or text file as a listing of at most 64 KiB (cut at a character).
EmbedContent code_listing_content(std::string_view text, std::string language);

// The text of a file for an embed: through the Fs for a vault path, else from disk when the
// path, links resolved, lies inside the vault root. None otherwise.
std::optional<std::string> read_embed_text(Fs& fs, const std::filesystem::path& path);
// Whether a disk path, links resolved, lies inside the root (components compared).
bool inside_vault_root(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace tavrik
