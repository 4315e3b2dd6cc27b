#include "editor/embeds/embed_cache.h"

#include <system_error>

#include "core/document/edit_text.h"
#include "core/markdown/parse.h"
#include "core/markdown/unicode_text.h"
#include "core/vault/column_groups.h"
#include "core/vault/note_path.h"
#include "core/vault/text_file.h"
#include "editor/queries/text_utils.h"
#include "fs/vault_path.h"
#include "plugin/manifest/file_kind.h"
#include "shared/ascii_trim.h"
#include "shared/text_case.h"
#include "shared/utf8.h"

namespace tavrik {

namespace {

namespace fsys = std::filesystem;

bool at_least(EmbedInstant now, EmbedInstant since, std::chrono::seconds span) {
    return now >= since && now - since >= span;
}

}  // namespace

bool embeds_as_listing(const fsys::path& path) {
    const std::string text = path.generic_string();
    if (is_note_path(text)) return false;
    const auto key = file_kind_key(text);
    if (!key) return false;
    const auto kind = kind_of_extension(*key);
    return kind && is_text_kind(*kind);
}

namespace {

std::optional<FsTime> modified_time(Fs& fs, const fsys::path& path) {
    if (!fs.is_on_disk() || !inside_vault_root(fs.root(), path)) return std::nullopt;
    std::error_code ec;
    const auto time = fsys::last_write_time(path, ec);
    if (ec) return std::nullopt;
    return std::chrono::file_clock::to_sys(time);
}

// Walks the table's entry for `path`: its content while fresh, else none (a load is due).
template <typename Entry, typename Content>
std::optional<Content> fresh_content(Entry& entry, Fs& fs, const fsys::path& path, EmbedInstant now,
                                     Content Entry::*content) {
    entry.used_at = now;
    if (now < entry.probed_at || !at_least(now, entry.probed_at, std::chrono::seconds(1)))
        return entry.*content;
    entry.probed_at = now;
    if (modified_time(fs, path) == entry.modified) return entry.*content;
    return std::nullopt;
}

}  // namespace

bool inside_vault_root(const fsys::path& root, const fsys::path& path) {
    std::error_code ec;
    const fsys::path real_root = fsys::weakly_canonical(root, ec);
    if (ec || real_root.empty()) return false;
    const fsys::path real = fsys::weakly_canonical(path, ec);
    if (ec) return false;
    auto r = real_root.begin();
    auto p = real.begin();
    for (; r != real_root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator
        if (p == real.end() || *p != *r) return false;
    }
    return p != real.end();
}

std::optional<std::string> read_embed_text(Fs& fs, const fsys::path& path) {
    if (const auto vault_path = vault_path_of(fs.root(), path)) {
        if (auto text = read_text(fs, *vault_path)) return std::move(text.value());
    }
    if (!inside_vault_root(fs.root(), path)) return std::nullopt;
    std::error_code ec;
    auto text = read_text_file(fsys::weakly_canonical(path, ec));
    if (ec || !text) return std::nullopt;
    return std::move(text.value());
}

EmbedContent embed_content_from_text(std::string_view text, const ParseOptions& options) {
    EmbedContent doc;
    doc.lines = parse_markdown(text, options);
    doc.column_blocks = pair_block_markers(doc.lines);
    doc.text = Rope(text);
    return doc;
}

EmbedContent code_listing_content(std::string_view text, std::string language) {
    if (text.size() > embed_code_max_bytes) {
        std::size_t cut = embed_code_max_bytes;
        while (cut > 0 && is_utf8_continuation(text[cut])) --cut;
        text = text.substr(0, cut);
    }
    EmbedContent doc;
    doc.text = Rope(text);
    doc.lines = code_parsed_lines(doc.text, LineIdx(0), LineIdx(doc.text.len_lines()));
    doc.language = std::move(language);
    return doc;
}

std::shared_ptr<const EmbedContent> load_embed(EmbedCache& cache, Fs& fs, const fsys::path& target,
                                           const ParseOptions& options) {
    const EmbedInstant now = cache.clock();
    if (auto it = cache.notes.find(target); it != cache.notes.end()) {
        if (auto doc = fresh_content(it->second, fs, target, now, &NoteEmbedEntry::doc)) return *doc;
    }
    std::shared_ptr<const EmbedContent> doc;
    if (auto text = read_embed_text(fs, target)) {
        if (embeds_as_listing(target))
            doc = std::make_shared<const EmbedContent>(
                code_listing_content(*text, file_kind_key_lower(target.generic_string())));
        else
            doc = std::make_shared<const EmbedContent>(embed_content_from_text(*text, options));
    }
    cache.notes[target] = NoteEmbedEntry{now, now, doc, modified_time(fs, target)};
    return doc;
}

std::shared_ptr<const EmbedBoard> embed_board(EmbedCache& cache, Fs& fs, const fsys::path& board) {
    const EmbedInstant now = cache.clock();
    if (auto it = cache.boards.find(board); it != cache.boards.end()) {
        if (auto content = fresh_content(it->second, fs, board, now, &BoardEmbedEntry::board))
            return *content;
    }
    std::shared_ptr<const EmbedBoard> content;
    if (auto text = read_embed_text(fs, board)) {
        if (auto read = cache.board_reader->read_board(*text)) content = std::move(read.value());
    }
    cache.boards[board] = BoardEmbedEntry{now, now, content, {}, modified_time(fs, board)};
    return content;
}

std::shared_ptr<const EmbedContent> embed_text_content(EmbedCache& cache, const fsys::path& board,
                                               std::string_view card_id, std::string_view card_text,
                                               const ParseOptions& options) {
    const auto it = cache.boards.find(board);
    if (it == cache.boards.end())
        return std::make_shared<const EmbedContent>(embed_content_from_text(card_text, options));
    auto& cards = it->second.cards;
    if (const auto card = cards.find(std::string(card_id)); card != cards.end()) return card->second;
    auto doc = std::make_shared<const EmbedContent>(embed_content_from_text(card_text, options));
    cards.emplace(std::string(card_id), doc);
    return doc;
}

std::optional<std::uint64_t> embedded_file_size(EmbedCache& cache, Fs& fs, const fsys::path& file) {
    const EmbedInstant now = cache.clock();
    if (const auto it = cache.sizes.find(file);
        it != cache.sizes.end() && now >= it->second.probed_at &&
        !at_least(now, it->second.probed_at, std::chrono::seconds(1)))
        return it->second.length;
    std::optional<std::uint64_t> length;
    if (const auto vault_path = vault_path_of(fs.root(), file)) {
        if (auto meta = fs.metadata(*vault_path)) length = meta->len;
    } else if (inside_vault_root(fs.root(), file)) {
        std::error_code ec;
        const auto size = fsys::file_size(fsys::weakly_canonical(file, ec), ec);
        if (!ec) length = size;
    }
    cache.sizes[file] = FileSizeEntry{length, now};
    return length;
}

namespace {

std::string heading_key(std::string_view text) {
    std::string_view t = mdtext::trim_white(text);
    while (!t.empty() && t.front() == '#') t.remove_prefix(1);
    while (!t.empty() && t.back() == '#') t.remove_suffix(1);
    return lower_text(mdtext::trim_white(t));
}

bool blank_line(const EmbedContent& doc, std::uint64_t i) {
    return mdtext::trim_white(line_text(doc.text, LineIdx(i))).empty();
}

// The block whose last line ends with " ^id", or the block just above a line that holds only
// "^id": a list item alone, else the run of non-blank lines of one kind up to it.
std::optional<EmbedLineRange> find_block(const EmbedContent& doc, std::uint64_t first, std::string_view id) {
    const std::uint64_t count = doc.lines.size();
    if (id.empty()) return std::nullopt;
    for (std::uint64_t i = first; i < count; ++i) {
        const std::string text = line_text(doc.text, LineIdx(i));
        const std::string_view t = mdtext::trim_white(text);
        if (t.size() < id.size() + 1 || !t.ends_with(id) || t[t.size() - id.size() - 1] != '^') continue;
        const std::size_t caret = t.size() - id.size() - 1;
        std::uint64_t last = i;
        if (caret == 0) {
            if (i == first || blank_line(doc, i - 1)) continue;
            last = i - 1;
        } else if (t[caret - 1] != ' ' && t[caret - 1] != '\t') {
            continue;
        }
        const LineKind kind = doc.lines[last].kind;
        if (kind == LineKind::Heading || kind == LineKind::ListItem) return EmbedLineRange{last, i + 1};
        std::uint64_t start = last;
        while (start > first && !blank_line(doc, start - 1) && doc.lines[start - 1].kind == kind) --start;
        return EmbedLineRange{start, i + 1};
    }
    return std::nullopt;
}

std::optional<EmbedLineRange> find_section(const EmbedContent& doc, std::optional<std::string_view> heading) {
    const std::uint64_t count = doc.lines.size();
    std::uint64_t first = 0;
    while (first < count && doc.lines[first].kind == LineKind::FrontMatterLine) ++first;
    while (first < count && blank_line(doc, first)) ++first;
    if (!heading) return EmbedLineRange{first, count};
    if (heading->starts_with('^')) return find_block(doc, first, mdtext::trim_white(heading->substr(1)));
    const std::string wanted = lower_text(mdtext::trim_white(*heading));
    for (std::uint64_t i = first; i < count; ++i) {
        const ParsedLine& line = doc.lines[i];
        if (line.kind != LineKind::Heading) continue;
        if (heading_key(line_text(doc.text, LineIdx(i))) != wanted) continue;
        std::uint64_t end = i + 1;
        while (end < count && !(doc.lines[end].kind == LineKind::Heading && doc.lines[end].level <= line.level))
            ++end;
        return EmbedLineRange{i, end};
    }
    return std::nullopt;
}

}  // namespace

std::optional<EmbedLineRange> embed_fragment_lines(const EmbedContent& doc, std::optional<std::string_view> heading) {
    const std::string key = heading ? "#" + std::string(*heading) : std::string();
    if (const auto it = doc.sections.find(key); it != doc.sections.end()) return it->second;
    const auto range = find_section(doc, heading);
    doc.sections.emplace(key, range);
    return range;
}

const std::shared_ptr<HighlightBlocks>& embed_highlights(const EmbedContent& doc, CodeHighlighter& highlighter) {
    if (!doc.language) return doc.highlights;
    const std::uint64_t generation = highlighter.generation();
    if (doc.highlighted_at == generation) return doc.highlights;
    doc.highlighted_at = generation;
    *doc.highlights = highlight_document(doc.text, *doc.language, *doc.highlights, highlighter);
    return doc.highlights;
}

void invalidate_embeds(EmbedCache& cache, const fsys::path& path) {
    cache.notes.erase(path);
    cache.boards.erase(path);
}

void prune_embed_cache(EmbedCache& cache) {
    const EmbedInstant now = cache.clock();
    const auto minute = std::chrono::seconds(60);
    std::erase_if(cache.notes, [&](const auto& e) { return at_least(now, e.second.used_at, minute); });
    std::erase_if(cache.boards, [&](const auto& e) { return at_least(now, e.second.used_at, minute); });
    std::erase_if(cache.sizes, [&](const auto& e) { return at_least(now, e.second.probed_at, minute); });
}

const BoardNoteText& board_note_text(BoardNoteTexts& texts, Fs* fs, const std::string& path, double now) {
    BoardNoteText& entry = texts[path];
    entry.last_used = now;
    if (now - entry.last_check < 2.0 || !fs) return entry;
    entry.last_check = now;
    FsResult<FsMeta> meta = fs->metadata(path);
    std::optional<std::uint64_t> modified;
    if (meta && meta->modified) modified = unix_nanos(*meta->modified);
    if (entry.revision != 0 && modified == entry.modified) return entry;
    entry.modified = modified;
    ++entry.revision;
    entry.too_large = meta && meta->len > kMaxNoteCardBytes;
    entry.text.clear();
    if (!entry.too_large && meta && !meta->is_dir) {
        if (FsResult<std::string> text = fs->read(path); text && text->size() <= kMaxNoteCardBytes) {
            entry.text = std::move(*text);
        }
    }
    return entry;
}

void evict_note_texts(BoardNoteTexts& texts, double now) {
    std::erase_if(texts, [&](const auto& entry) { return now - entry.second.last_used >= 10.0; });
}

std::string_view note_section(std::string_view text, const std::optional<std::string>& subpath) {
    if (!subpath || subpath->size() < 2 || (*subpath)[0] != '#' || (*subpath)[1] == '^') return text;
    const std::string wanted = mdtext::lower_ascii(trim_blanks_and_breaks(std::string_view(*subpath).substr(1)));
    std::size_t start = std::string_view::npos, level = 0, at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        std::size_t hashes = 0;
        while (hashes < line.size() && line[hashes] == '#') ++hashes;
        if (hashes >= 1 && hashes <= 6 && hashes < line.size() && line[hashes] == ' ') {
            if (start != std::string_view::npos && hashes <= level) return text.substr(start, at - start);
            if (start == std::string_view::npos && mdtext::lower_ascii(trim_blanks_and_breaks(line.substr(hashes))) == wanted) {
                start = at;
                level = hashes;
            }
        }
        at = end + 1;
    }
    return start == std::string_view::npos ? text : text.substr(start);
}

}  // namespace tavrik
