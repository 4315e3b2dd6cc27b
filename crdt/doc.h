#pragma once
// A CRDT document's store, as yjs keeps it: every client's structs in clock order, the items of
// each sequence linked left to right, and the structs and deletions that wait for something
// missing. Changes happen inside a transaction; its end garbage-collects what it deleted and
// merges neighbouring items, so the store is written out as yjs writes it.

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "crdt/content.h"
#include "crdt/ids.h"

namespace tavrik::crdt {

struct Item;

// A sequence (and map) of items: a root container named in the document, or the children of
// an item holding a type.
struct TypeNode {
    Item* start = nullptr;
    std::map<std::string, Item*> map;
    Item* item = nullptr;  // none for a root
    std::string name;      // roots only
};

enum class StructKind : std::uint8_t { Item, Gc, Skip };

struct Item {
    Id id;
    Clock length = 0;
    StructKind kind = StructKind::Item;
    bool deleted = false;
    Item* left = nullptr;
    Item* right = nullptr;
    std::optional<Id> origin;
    std::optional<Id> right_origin;
    TypeNode* parent = nullptr;
    // As decoded, before the parent is found.
    std::optional<std::string> parent_name;
    std::optional<Id> parent_id;
    std::optional<std::string> parent_sub;
    Content content;

    Id last_id() const { return {id.client, id.clock + length - 1}; }
    bool is_deleted() const { return kind != StructKind::Item || deleted; }
};

using Structs = std::vector<std::unique_ptr<Item>>;

// Decoded structs of one client, in clock order, not yet integrated.
struct ClientRefs {
    ClientId client = 0;
    Structs refs;
};

struct DecodedUpdate {
    std::vector<ClientRefs> clients;
    DeleteSet deletes;
};

struct Transaction {
    StateVector before;
    DeleteSet deletes;
    std::vector<Id> merge_ids;
    bool local = true;
};

struct Doc {
    Doc() = default;
    Doc(const Doc&) = delete;
    Doc& operator=(const Doc&) = delete;
    Doc(Doc&&) = default;
    Doc& operator=(Doc&&) = default;

    ClientId client_id = 0;
    std::unordered_map<ClientId, Structs> clients;
    std::map<std::string, std::unique_ptr<TypeNode>> roots;
    std::deque<TypeNode> nested;
    // Structs waiting for others: by client, in clock order; and the clocks they wait for.
    std::map<ClientId, Structs> pending;
    StateVector pending_missing;
    DeleteSet pending_deletes;
    Transaction* txn = nullptr;
};

ClientId new_client_id();

TypeNode& root_type(Doc& doc, const std::string& name);
Clock client_state(const Doc& doc, ClientId client);
StateVector state_vector(const Doc& doc);
// The index of the struct holding clock; the clock must be below the client's state.
std::size_t find_struct_index(const Structs& structs, Clock clock);
Item* find_struct(Doc& doc, Id id);

// Splits left at diff units; the new right half is returned, placed after left.
Item* split_item(Doc& doc, Item* left, Clock diff);
Item* item_clean_start(Doc& doc, Id id);
Item* item_clean_end(Doc& doc, Id id);

void begin_transaction(Doc& doc, Transaction& txn, bool local);
// Garbage-collects and merges what the transaction touched; a remote transaction that carried
// structs of our client id draws a new one.
void end_transaction(Doc& doc);

// Integrates the update into the store; what is missing a dependency waits in pending.
// Expects a transaction and an update that validate_update accepted.
void apply_update(Doc& doc, DecodedUpdate&& update);

// A local item created at left/right, integrated.
Item* insert_item(Doc& doc, TypeNode& parent, Item* left, Item* right, Content content);
void delete_item(Doc& doc, Item* item);

DeleteSet delete_set_of_store(const Doc& doc);

}  // namespace tavrik::crdt
