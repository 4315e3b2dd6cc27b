#pragma once
// A page document: a CRDT document, compatible with yjs, whose root text container "text"
// holds a page's text. Updates, versions and snapshots are yjs's update encoding v1 and state
// vectors, byte for byte. An import is all or nothing: a malformed update is refused and the
// document is left as it was.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "crdt/doc.h"
#include "shared/result.h"

namespace tavrik::crdt {

inline constexpr const char* kPageTextName = "text";

struct PageDoc {
    Doc doc;
    // The text as last read or written; dropped by every import.
    mutable std::optional<std::string> text;
};

// An empty document with a random client id.
PageDoc new_page_doc();

// A new empty document into which the bytes are imported.
Result<PageDoc> load_page_snapshot(std::span<const std::uint8_t> bytes);

// Zero bytes are a successful no-op (a server may answer with an empty body).
Result<void> import_update(PageDoc& page, std::span<const std::uint8_t> update);

std::string page_text(const PageDoc& page);

// The state vector, encoded.
std::vector<std::uint8_t> page_version(const PageDoc& page);

// What the version lacks; a version that doesn't decode counts as empty, giving the whole
// document. Never empty: a document with nothing in it exports yjs's two-byte empty update.
std::vector<std::uint8_t> export_since(const PageDoc& page, std::span<const std::uint8_t> version);

// The whole document.
std::vector<std::uint8_t> page_snapshot(const PageDoc& page);

// Replaces the text by a character difference from the current one, in one transaction;
// false when the text is already equal. A difference that runs past the deadline is coarser
// but exact.
bool replace_page_text(PageDoc& page, std::string_view text,
                       std::chrono::milliseconds deadline = std::chrono::milliseconds(50));

// One edit of a page's text: the bytes from..to of its UTF-8 text (on character boundaries)
// replaced by a text.
struct PageEdit {
    std::size_t from = 0;
    std::size_t to = 0;
    std::string text;
};

// Applies edits, ascending and apart, in one transaction: each deletes its old bytes whole,
// then inserts its text as one run after them, so that two documents making the same edit
// concurrently hold both insertions side by side and neither is interleaved with the other.
// Invalid UTF-8 in a text is replaced; false when nothing changed.
bool edit_page_text(PageDoc& page, std::span<const PageEdit> edits);

// Whether the version holds everything the document holds, so that nothing needs sending. A
// version tells no deletions: a document with deletions is never covered, and sending the
// update since the version carries them.
bool covers(std::span<const std::uint8_t> version, const PageDoc& page);

}  // namespace tavrik::crdt
