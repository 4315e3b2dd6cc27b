#pragma once
// The CommonMark pull parser's public model: events in document order, each with the byte
// range of the source that produced it.
//
// Ranges are half-open UTF-8 byte offsets into the text handed to the Parser.
// - A Start covers the whole element with its delimiters ("**a**", "[t](d \"x\")", an image
//   from its "!", a fenced block from its opening to its closing fence, a setext heading
//   through its underline, a list item from its marker). Its End carries the same range.
// - Text covers exactly the source of its text. A character reference is its own Text event
//   covering "&amp;" with the decoded text; a backslash-escaped character is its own Text
//   event starting after the backslash.
// - Code, InlineMath and DisplayMath cover their delimiters; their text is the content.
// - Html is one event per line of an HTML block, and a code block has one Text per line: the
//   range covers the line without its terminator, the text ends in "\n". InlineHtml is one
//   tag, comment or similar.
// - FootnoteReference covers "[^label]"; TaskListMarker covers "[ ]" or "[x]".
// - HardBreak starts at the backslash or at the first trailing space; SoftBreak covers the
//   line ending. Rule covers the thematic break's line.
//
// Texts are Str values: usually a view into the parsed text (keep that text alive while
// events are used), owned when the parser had to rewrite them (escapes, entities, tabs).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrik::commonmark {

struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;

    friend bool operator==(const ByteRange&, const ByteRange&) = default;
};

// A text that either borrows from the parsed source or owns its bytes. Copies are cheap.
class Str {
public:
    Str() = default;
    Str(std::string_view borrowed) : view_(borrowed) {}
    Str(const char* borrowed) : view_(borrowed) {}
    static Str owned(std::string text) {
        Str s;
        s.owned_ = std::make_shared<const std::string>(std::move(text));
        s.view_ = *s.owned_;
        return s;
    }

    std::string_view view() const { return view_; }
    operator std::string_view() const { return view_; }
    std::string str() const { return std::string(view_); }
    bool empty() const { return view_.empty(); }
    std::size_t size() const { return view_.size(); }
    const char* data() const { return view_.data(); }

    friend bool operator==(const Str& a, const Str& b) { return a.view_ == b.view_; }
    friend bool operator==(const Str& a, std::string_view b) { return a.view_ == b; }

private:
    std::string_view view_;
    std::shared_ptr<const std::string> owned_;
};

enum class TagKind : std::uint8_t {
    Paragraph,
    Heading,
    BlockQuote,
    CodeBlock,
    HtmlBlock,
    List,
    Item,
    FootnoteDefinition,
    Table,
    TableHead,
    TableRow,
    TableCell,
    Emphasis,
    Strong,
    Strikethrough,
    Link,
    Image,
};

enum class CodeBlockKind : std::uint8_t { Indented, Fenced };

// Order matches the alignment codes the Markdown engine stores: 0 none, 1 left, 2 centre,
// 3 right.
enum class Alignment : std::uint8_t { None, Left, Center, Right };

enum class LinkType : std::uint8_t {
    Inline,            // [t](d)
    Reference,         // [t][label]
    ReferenceUnknown,  // [t][label] resolved by the broken-link callback
    Collapsed,         // [label][]
    CollapsedUnknown,
    Shortcut,  // [label]
    ShortcutUnknown,
    Autolink,  // <https://...>
    Email,     // <a@b.c>
    WikiLink,  // [[target]] or [[target|alias]]; see Tag::has_alias
};

struct Tag {
    TagKind kind = TagKind::Paragraph;
    std::uint8_t level = 0;  // Heading: 1 to 6
    CodeBlockKind code_kind = CodeBlockKind::Indented;
    LinkType link_type = LinkType::Inline;  // Link, Image
    bool has_alias = false;                 // wiki link written with "|"
    std::optional<std::uint64_t> start;     // List: set for an ordered list
    Str info;                               // fenced CodeBlock: the info string
    Str label;                              // FootnoteDefinition: its label
    Str dest;                               // Link, Image: escapes and entities resolved
    Str title;                              // Link, Image
    Str id;                                 // Link, Image: the reference label as written
    std::vector<Alignment> alignments;      // Table: one per column

    bool ordered() const { return start.has_value(); }
};

enum class EventKind : std::uint8_t {
    Start,
    End,  // carries the kind and scalar fields of its Start (no texts, no alignments)
    Text,
    Code,
    InlineMath,
    DisplayMath,
    Html,
    InlineHtml,
    FootnoteReference,  // text: the label
    SoftBreak,
    HardBreak,
    Rule,
    TaskListMarker,  // checked: ticked box
};

struct Event {
    EventKind kind = EventKind::Text;
    Tag tag;   // Start, End
    Str text;  // Text, Code, math, Html, InlineHtml, FootnoteReference
    bool checked = false;
    ByteRange range;

    static Event start(Tag t, ByteRange r) {
        Event e;
        e.kind = EventKind::Start;
        e.tag = std::move(t);
        e.range = r;
        return e;
    }
    static Event end(const Tag& t, ByteRange r);
    static Event of(EventKind k, Str text, ByteRange r) {
        Event e;
        e.kind = k;
        e.text = std::move(text);
        e.range = r;
        return e;
    }
};

inline Event Event::end(const Tag& t, ByteRange r) {
    Event e;
    e.kind = EventKind::End;
    e.tag.kind = t.kind;
    e.tag.level = t.level;
    e.tag.code_kind = t.code_kind;
    e.tag.link_type = t.link_type;
    e.tag.has_alias = t.has_alias;
    e.tag.start = t.start;
    e.range = r;
    return e;
}

struct Options {
    bool tables = false;
    bool footnotes = false;
    bool strikethrough = false;
    bool tasklists = false;
    bool wikilinks = false;
    bool math = false;  // "$...$" and "$$...$$"
};

// A link reference definition "[label]: dest 'title'" as found by the block pass.
struct ReferenceDefinition {
    Str label;  // as written, between the brackets
    Str dest;   // escapes and entities resolved
    Str title;
    ByteRange span;  // from "[" to the end of the definition (without the final line ending)
};

// Asked for a reference link whose label matches no definition.
struct BrokenLink {
    ByteRange span;              // the whole would-be link, "[text][label]" etc.
    LinkType link_type;          // Reference, Collapsed or Shortcut
    std::string_view reference;  // the label as written
};

struct LinkResolution {
    std::string dest;
    std::string title;
};

// Returning a resolution makes the link, with the matching *Unknown link type.
using BrokenLinkCallback = std::function<std::optional<LinkResolution>(const BrokenLink&)>;

class ParserImpl;

// Pulls events one at a time. The block structure is read when the parser is made (so the
// reference definitions are known then); inlines are parsed as their blocks are reached.
// Items of a tight list hold their inline content without Paragraph events. Block quotes,
// lists and footnote definitions nest at most 100 deep; deeper markers read as text. Work is
// linear in the text on any input. Events are made a batch at a time, so memory stays a small
// multiple of the text however long one block is. A leading byte-order mark is skipped (ranges
// still count from the text's first byte); U+0000 comes out as U+FFFD in every text.
class Parser {
public:
    Parser(std::string_view text, Options options, BrokenLinkCallback broken_link = {});
    ~Parser();
    Parser(Parser&&) noexcept;
    Parser& operator=(Parser&&) noexcept;
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;

    // The next event, or none at the end of the document.
    std::optional<Event> next();
    // Fills `event` and returns true, or returns false at the end (avoids a copy per event).
    bool next(Event& event);
    // The next event where the parser keeps it, valid until the next call; null at the end.
    // Saves moving each event out.
    const Event* next_in_place();

    // Every link reference definition of the document, in source order.
    const std::vector<ReferenceDefinition>& reference_definitions() const;

    class iterator {
    public:
        using value_type = Event;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        explicit iterator(Parser* p) : parser_(p) { ++*this; }
        const Event& operator*() const { return event_; }
        const Event* operator->() const { return &event_; }
        iterator& operator++() {
            if (parser_ && !parser_->next(event_)) parser_ = nullptr;
            return *this;
        }
        void operator++(int) { ++*this; }
        friend bool operator==(const iterator& a, const iterator& b) {
            return a.parser_ == b.parser_;
        }

    private:
        Parser* parser_ = nullptr;
        Event event_;
    };
    iterator begin() { return iterator(this); }
    iterator end() { return iterator(); }

private:
    std::unique_ptr<ParserImpl> impl_;
};

// Parses the whole text into a list.
std::vector<Event> parse_all(std::string_view text, Options options,
                             BrokenLinkCallback broken_link = {});

}  // namespace tavrik::commonmark
