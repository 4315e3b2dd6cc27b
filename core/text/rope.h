#pragma once
// A note's text as a persistent balanced tree of UTF-8 leaves. Nodes are immutable and shared,
// so copying a rope is O(1) and a copy may be handed to another thread; edits copy only the
// path to the leaves they touch.
//
// Line breaks are "\n", "\r\n" and a lone "\r". A position on a break belongs to the line the
// break ends; a position just after it belongs to the next line.
//
// Positions outside the text are programming faults of the caller (asserted). The text must be
// valid UTF-8.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "shared/units.h"

namespace tavrik {

class Rope {
public:
    // Per-node totals. `breaks` counts breaks that start inside the node; a "\r" at its end and
    // a "\n" at the start of the following node are one break, which `combine` accounts for.
    struct Summary {
        std::size_t bytes = 0;
        std::size_t chars = 0;
        std::size_t breaks = 0;
        bool starts_lf = false;
        bool ends_cr = false;

        static Summary of(std::string_view text);
        static Summary combine(const Summary& a, const Summary& b);
    };

    struct Node;
    using NodePtr = std::shared_ptr<const Node>;

    Rope();
    explicit Rope(std::string_view text);

    CharIdx len_chars() const;
    ByteIdx len_bytes() const;
    std::size_t len_line_breaks() const;
    // Lines are breaks plus one: a text ending in a break has an empty last line.
    std::size_t len_lines() const;
    bool empty() const { return len_bytes().value == 0; }

    char32_t char_at(CharIdx at) const;
    std::string slice(CharIdx from, CharIdx to) const;
    std::string to_string() const;

    void insert(CharIdx at, std::string_view text);
    void remove(CharIdx from, CharIdx to);

    LineIdx char_to_line(CharIdx at) const;
    CharIdx line_to_char(LineIdx line) const;
    ByteIdx char_to_byte(CharIdx at) const;
    // A byte inside a multi-byte character maps to that character.
    CharIdx byte_to_char(ByteIdx at) const;
    LineIdx byte_to_line(ByteIdx at) const;
    ByteIdx line_to_byte(LineIdx line) const;
    // The text of one line including its break ("" for the empty last line).
    std::string line(LineIdx line) const;

    // Extended grapheme cluster boundaries; "\r\n" is one cluster. At the ends of the text the
    // position itself comes back.
    CharIdx next_grapheme_boundary(CharIdx at) const;
    CharIdx prev_grapheme_boundary(CharIdx at) const;

    // Walk the leaves' texts in order; the callback returns false to stop.
    void for_each_chunk(const std::function<bool(std::string_view)>& visit) const;
    void for_each_chunk_reverse(const std::function<bool(std::string_view)>& visit) const;

    const Summary& summary() const;
    // Height of the tree (leaves are 1); for tests of balance.
    int height() const;

    friend bool operator==(const Rope& a, const Rope& b) { return a.to_string() == b.to_string(); }
    // A weak hold on the rope's tree, for a cache to tell in O(1) that a rope is a copy of one it
    // saw, untouched since, without keeping the tree alive. Equal texts in other trees don't
    // match, nor does any rope once the tree is gone.
    using TreeToken = std::weak_ptr<const Node>;
    TreeToken tree_token() const { return root_; }
    bool has_tree(const TreeToken& token) const { return root_ && !token.expired() && token.lock() == root_; }

private:
    explicit Rope(NodePtr root) : root_(std::move(root)) {}
    Summary prefix_summary(CharIdx at) const;

    NodePtr root_;
};

}  // namespace tavrik
