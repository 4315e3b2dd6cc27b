#include "ui/views/typeset/typst_markup.h"

#include <charconv>

#include <fmt/format.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "shared/utf8.h"
#include "ui/views/typeset/typeset_world.h"

namespace tavrik::typeset {
namespace {

struct Refusal {
    Diagnostic diagnostic;
};

[[noreturn]] void refuse(std::string message, std::size_t at) { throw Refusal{{std::move(message), at}}; }
[[noreturn]] void unsupported(std::string_view construct, std::size_t at) {
    refuse(fmt::format("{} isn't supported", construct), at);
}

bool ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool ident_char(char c) { return ident_start(c) || (c >= '0' && c <= '9') || c == '-'; }
bool markup_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

class MarkupParser {
public:
    MarkupParser(const TypesetWorld& world, PageRules rules) : world_(world), s_(world.main().text) {
        doc_.rules = std::move(rules);
    }

    TypstDocument run() {
        while (pos_ < s_.size()) line();
        end_block();
        return std::move(doc_);
    }

private:
    // At the start of a line.
    void line() {
        std::size_t indent = 0;
        while (pos_ < s_.size() && markup_blank(s_[pos_])) {
            ++pos_;
            ++indent;
        }
        if (pos_ >= s_.size()) return;
        if (s_[pos_] == '\n') {  // a blank line ends the paragraph
            ++pos_;
            end_block();
            return;
        }
        const std::string_view rest = s_.substr(pos_);
        if (rest.starts_with('=')) {
            std::size_t level = 0;
            while (level < rest.size() && rest[level] == '=') ++level;
            if (level == rest.size() || rest[level] == ' ' || rest[level] == '\n' || rest[level] == '\t') {
                end_block();
                start_block(Block::Kind::Heading, pos_);
                block_.level = static_cast<int>(level);
                pos_ += level;
                skip_blanks();
                inline_until_line_end();
                end_block();
                return;
            }
        }
        if ((rest.starts_with('-') || rest.starts_with('+')) &&
            (rest.size() == 1 || rest[1] == ' ' || rest[1] == '\n' || rest[1] == '\t')) {
            list_item(rest[0] == '+', indent);
            return;
        }
        if (rest.starts_with("/ ")) unsupported("a term list", pos_);
        if (rest.starts_with("```")) {
            end_block();
            raw_block();
            return;
        }
        // A line indented under a list item goes on with that item.
        if (open_ && block_.kind == Block::Kind::ListItem && indent > item_indent_) {
            space_before_line();
            inline_until_line_end();
            return;
        }
        if (open_ && block_.kind != Block::Kind::Paragraph) end_block();
        if (!open_) start_block(Block::Kind::Paragraph, pos_);
        else space_before_line();
        inline_until_line_end();
    }

    void skip_blanks() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }

    void list_item(bool ordered, std::size_t indent) {
        end_block();
        // Depth: how many open items this one is indented under.
        while (!item_indents_.empty() && item_indents_.back() >= indent) item_indents_.pop_back();
        if (item_indents_.size() >= kTypstNestingLimit) refuse("lists nest too deep", pos_);
        const int depth = static_cast<int>(item_indents_.size());
        item_indents_.push_back(indent);
        start_block(Block::Kind::ListItem, pos_);
        block_.level = depth;
        block_.ordered = ordered;
        if (ordered) {
            numbers_.resize(static_cast<std::size_t>(depth) + 1, 0);
            block_.number = ++numbers_[static_cast<std::size_t>(depth)];
        }
        item_indent_ = indent;
        ++pos_;
        skip_blanks();
        inline_until_line_end();
    }

    void raw_block() {
        const std::size_t at = pos_;
        std::size_t ticks = 0;
        while (pos_ < s_.size() && s_[pos_] == '`') {
            ++pos_;
            ++ticks;
        }
        const std::string fence(ticks, '`');
        const std::size_t close = s_.find(fence, pos_);
        if (close == std::string_view::npos) refuse("unclosed raw text", at);
        std::string_view body = s_.substr(pos_, close - pos_);
        // The language tag, then the text from the next line.
        const std::size_t nl = body.find('\n');
        body = nl == std::string_view::npos ? std::string_view{} : body.substr(nl + 1);
        if (body.ends_with('\n')) body.remove_suffix(1);
        if (body.ends_with('\r')) body.remove_suffix(1);
        start_block(Block::Kind::Raw, at);
        block_.spans.push_back({Span::Kind::Text, std::string(body), false, false, true, at});
        end_block();
        pos_ = close + ticks;
        // The rest of the fence's line must be blank.
        while (pos_ < s_.size() && s_[pos_] != '\n') {
            if (!markup_blank(s_[pos_])) unsupported("text after a raw block's closing fence", pos_);
            ++pos_;
        }
        if (pos_ < s_.size()) ++pos_;
    }

    void start_block(Block::Kind kind, std::size_t at) {
        block_ = Block{};
        block_.kind = kind;
        block_.at = at;
        open_ = true;
        // A heading or list item matches its own brackets; the text around them goes on with
        // its count when a paragraph starts again.
        if (kind == Block::Kind::Heading || kind == Block::Kind::ListItem) {
            if (!in_item_) top_brackets_ = brackets_;
            in_item_ = true;
            brackets_ = 0;
        } else if (kind == Block::Kind::Paragraph && in_item_) {
            brackets_ = top_brackets_;
            in_item_ = false;
        }
        // Anything but an item ends the list: a later `+` list counts from 1 again.
        if (kind != Block::Kind::ListItem) {
            item_indents_.clear();
            numbers_.clear();
        }
    }

    void end_block() {
        if (strong_) refuse("unclosed delimiter", *strong_);
        if (emph_) refuse("unclosed delimiter", *emph_);
        if (open_) {
            // A block's text ends at its last character, not at the spaces after it.
            while (!block_.spans.empty() && block_.spans.back().kind == Span::Kind::Text && !block_.spans.back().raw) {
                std::string& last = block_.spans.back().text;
                while (last.ends_with(' ')) last.pop_back();
                if (!last.empty()) break;
                block_.spans.pop_back();
            }
            if (!block_.spans.empty() || block_.kind != Block::Kind::Paragraph) doc_.blocks.push_back(std::move(block_));
        }
        open_ = false;
    }

    void space_before_line() {
        if (!block_.spans.empty() && block_.spans.back().kind == Span::Kind::Text) text(" ", pos_);
    }

    // Text after a display formula on the same line starts a paragraph of its own.
    void ensure_open(std::size_t at) {
        if (!open_) start_block(Block::Kind::Paragraph, at);
    }

    void text(std::string_view chars, std::size_t at) {
        if (!open_ && chars == " ") return;
        ensure_open(at);
        if (!block_.spans.empty()) {
            Span& last = block_.spans.back();
            if (last.kind == Span::Kind::Text && !last.raw && last.strong == bool(strong_) && last.emph == bool(emph_)) {
                if (chars == " " && last.text.ends_with(' ')) return;
                last.text += chars;
                return;
            }
        }
        block_.spans.push_back({Span::Kind::Text, std::string(chars), bool(strong_), bool(emph_), false, at});
    }

    // Inline content up to the end of the line (or past it inside a comment or a formula).
    void inline_until_line_end() {
        if (++depth_ > kTypstNestingLimit) refuse("the text nests too deep", pos_);
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            const std::size_t at = pos_;
            if (c == '\n') {
                ++pos_;
                break;
            }
            if (c == '\r') {
                ++pos_;
                continue;
            }
            if (c == ' ' || c == '\t') {
                ++pos_;
                text(" ", at);
                continue;
            }
            if (c == '/' && s_.substr(pos_).starts_with("//")) {
                while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
                continue;
            }
            if (c == '/' && s_.substr(pos_).starts_with("/*")) {
                block_comment();
                continue;
            }
            switch (c) {
                case '\\': escape(); continue;
                // Between two letters or digits, `*` and `_` are part of the word, as in Typst.
                case '*':
                    if (inside_word(pos_)) break;
                    toggle(strong_);
                    continue;
                case '_':
                    if (inside_word(pos_)) break;
                    toggle(emph_);
                    continue;
                case '[': ++brackets_; break;
                case ']':
                    if (brackets_ == 0) refuse("unexpected closing bracket", at);
                    --brackets_;
                    break;
                case '`': inline_raw(); continue;
                case '$': formula(); continue;
                case '#': hash(); continue;
                case '@':
                    if (pos_ + 1 < s_.size() && ident_start(s_[pos_ + 1])) unsupported("a reference", at);
                    break;
                case '<':
                    if (label_at(pos_)) unsupported("a label", at);
                    break;
                case '~': unsupported("`~`", at);
                default: break;
            }
            char32_t ch = 0;
            const std::size_t n = std::max<std::size_t>(decode_utf8(s_, pos_, ch), 1);
            text(s_.substr(pos_, n), at);
            pos_ += n;
        }
        --depth_;
    }

    // Letters and digits, except in the scripts written without spaces between words.
    static bool wordy(char32_t c) {
        if (!u_isalnum(static_cast<UChar32>(c))) return false;
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
        return script != USCRIPT_HAN && script != USCRIPT_HIRAGANA && script != USCRIPT_KATAKANA &&
               script != USCRIPT_HANGUL;
    }

    bool inside_word(std::size_t i) const {
        if (i == 0 || i + 1 >= s_.size()) return false;
        std::size_t start = i - 1;
        while (start > 0 && (static_cast<unsigned char>(s_[start]) & 0xc0) == 0x80) --start;
        char32_t before = 0, after = 0;
        if (decode_utf8(s_, start, before) == 0 || decode_utf8(s_, i + 1, after) == 0) return false;
        return wordy(before) && wordy(after);
    }

    bool label_at(std::size_t i) const {
        std::size_t j = i + 1;
        if (j >= s_.size() || !ident_start(s_[j])) return false;
        while (j < s_.size() && (ident_char(s_[j]) || s_[j] == '.' || s_[j] == ':')) ++j;
        return j < s_.size() && s_[j] == '>';
    }

    void toggle(std::optional<std::size_t>& flag) {
        if (flag) flag.reset();
        else flag = pos_;
        ++pos_;
    }

    // A block comment left open runs to the end of the block, as in Typst.
    void block_comment() {
        std::size_t open = 0;
        while (pos_ < s_.size()) {
            if (s_.substr(pos_).starts_with("/*")) {
                ++open;
                pos_ += 2;
            } else if (s_.substr(pos_).starts_with("*/")) {
                pos_ += 2;
                if (--open == 0) return;
            } else {
                ++pos_;
            }
        }
    }

    void escape() {
        const std::size_t at = pos_;
        ++pos_;
        if (pos_ >= s_.size() || s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r') {
            ensure_open(at);
            block_.spans.push_back({Span::Kind::Break, {}, false, false, false, at});
            while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
            return;
        }
        if (s_.substr(pos_).starts_with("u{")) {
            const std::size_t close = s_.find('}', pos_);
            std::uint32_t cp = 0;
            const char* first = s_.data() + pos_ + 2;
            const char* last = s_.data() + (close == std::string_view::npos ? pos_ + 2 : close);
            auto [end, ec] = std::from_chars(first, last, cp, 16);
            if (close == std::string_view::npos || ec != std::errc() || end != last || first == last || cp > 0x10FFFF ||
                (cp >= 0xD800 && cp <= 0xDFFF))
                refuse("invalid unicode escape sequence", at);
            std::string out;
            append_utf8(out, static_cast<char32_t>(cp));
            text(out, at);
            pos_ = close + 1;
            return;
        }
        char32_t ch = 0;
        const std::size_t n = std::max<std::size_t>(decode_utf8(s_, pos_, ch), 1);
        text(s_.substr(pos_, n), at);
        pos_ += n;
    }

    void inline_raw() {
        const std::size_t at = pos_;
        std::size_t ticks = 0;
        while (pos_ < s_.size() && s_[pos_] == '`') {
            ++pos_;
            ++ticks;
        }
        if (ticks == 2) {  // empty raw text
            return;
        }
        const std::string fence(ticks, '`');
        const std::size_t close = s_.find(fence, pos_);
        if (close == std::string_view::npos) refuse("unclosed raw text", at);
        std::string_view body = s_.substr(pos_, close - pos_);
        if (ticks >= 3) {  // a language tag, then the text
            std::size_t tag = 0;
            while (tag < body.size() && ident_char(body[tag])) ++tag;
            body.remove_prefix(tag);
            if (body.starts_with(' ')) body.remove_prefix(1);
            if (body.ends_with(' ')) body.remove_suffix(1);
        }
        std::string flat(body);
        for (char& c : flat)
            if (c == '\n' || c == '\r' || c == '\t') c = ' ';
        ensure_open(at);
        block_.spans.push_back({Span::Kind::Text, std::move(flat), false, false, true, at});
        pos_ = close + ticks;
    }

    // The text between two dollar signs; one with white space at both ends is a display formula.
    void formula() {
        const std::size_t at = pos_;
        std::size_t i = pos_ + 1;
        bool in_string = false;
        for (; i < s_.size(); ++i) {
            const char c = s_[i];
            if (c == '\\' && i + 1 < s_.size()) {
                ++i;
                continue;
            }
            if (c == '"') in_string = !in_string;
            if (c == '$' && !in_string) break;
        }
        if (i >= s_.size()) refuse("unclosed delimiter", at);
        const std::string_view body = s_.substr(pos_ + 1, i - pos_ - 1);
        pos_ = i + 1;
        const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        if (body.size() >= 1 && space(body.front()) && space(body.back())) {
            const Block::Kind kind = open_ ? block_.kind : Block::Kind::Paragraph;
            const bool in_item = open_ && kind == Block::Kind::ListItem;
            if (open_ && kind != Block::Kind::Paragraph && !in_item) unsupported("a display formula in a heading", at);
            end_block();
            Block math;
            math.kind = Block::Kind::Math;
            math.math = std::string(body);
            math.at = at;
            math.level = in_item ? static_cast<int>(item_indents_.size()) : 0;
            doc_.blocks.push_back(std::move(math));
            return;
        }
        ensure_open(at);
        block_.spans.push_back({Span::Kind::Math, std::string(body), bool(strong_), bool(emph_), false, at});
    }

    void hash() {
        const std::size_t at = pos_;
        std::size_t j = pos_ + 1;
        if (j >= s_.size() || !ident_start(s_[j])) {
            const std::string shown = j < s_.size() && s_[j] != '\n' && s_[j] != ' ' ? fmt::format("`#{}`", s_[j]) : "`#`";
            unsupported(shown, at);
        }
        while (j < s_.size() && ident_char(s_[j])) ++j;
        const std::string_view name = s_.substr(pos_ + 1, j - pos_ - 1);
        if (name == "image" || name == "read") {
            Result<std::string> got = world_.file(argument(j));
            if (!got) refuse(got.error(), at);
        } else if (name == "include" || name == "import") {
            Result<const TypesetSource*> got = world_.source(argument(j));
            if (!got) refuse(got.error(), at);
        }
        unsupported(fmt::format("`#{}`", name), at);
    }

    // The first string after a function's name, or nothing.
    std::string argument(std::size_t from) const {
        const std::size_t open = s_.find('"', from);
        const std::size_t eol = s_.find('\n', from);
        if (open == std::string_view::npos || open > eol) return {};
        const std::size_t close = s_.find('"', open + 1);
        if (close == std::string_view::npos) return {};
        return std::string(s_.substr(open + 1, close - open - 1));
    }

    const TypesetWorld& world_;
    std::string_view s_;
    std::size_t pos_ = 0;
    std::size_t depth_ = 0;
    std::size_t brackets_ = 0;  // `[` in the text not yet matched by a `]`
    std::size_t top_brackets_ = 0;
    bool in_item_ = false;
    TypstDocument doc_;
    Block block_;
    bool open_ = false;
    std::optional<std::size_t> strong_, emph_;
    std::vector<std::size_t> item_indents_;
    std::vector<int> numbers_;
    std::size_t item_indent_ = 0;
};

}  // namespace

Parsed parse_typst(const TypesetWorld& world, PageRules rules) {
    try {
        MarkupParser parser(world, std::move(rules));
        return parser.run();
    } catch (const Refusal& r) {
        return r.diagnostic;
    }
}

}  // namespace tavrik::typeset
