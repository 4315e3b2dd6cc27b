#pragma once
// The text of a sequence, and local edits to it, as yjs's Y.Text makes them. Positions count
// the UTF-16 units of the sequence's strings; embeds and other items take no room here.

#include <map>
#include <string>

#include "crdt/doc.h"

namespace tavrik::crdt {

// The strings of the sequence, in order, as Y.Text.toString() reads them.
std::string text_of(const TypeNode& type);

// Walks a sequence forward, inserting and deleting as it goes, inside the document's open
// transaction. An insert lands where yjs's insert at the same index lands: past deleted
// items and formatting marks that change nothing.
class TextWalker {
public:
    TextWalker(Doc& doc, TypeNode& type) : doc_(doc), type_(type), right_(type.start) {}

    void advance(Clock units) { pass(units, false); }
    void insert(std::u16string text);
    void erase(Clock units) { pass(units, true); }

private:
    // Moves over `units` units of strings, deleting them when erase is set.
    void pass(Clock units, bool erase);
    void step();

    Doc& doc_;
    TypeNode& type_;
    Item* left_ = nullptr;
    Item* right_ = nullptr;
    std::map<std::string, std::vector<std::uint8_t>> attributes_;
};

}  // namespace tavrik::crdt
