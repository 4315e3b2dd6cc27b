#include "crdt/doc.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include <sodium.h>

namespace tavrik::crdt {
namespace {

bool same_id(const std::optional<Id>& a, const std::optional<Id>& b) { return a == b; }

void add_delete(DeleteSet& ds, ClientId client, Clock clock, Clock length) {
    if (length > 0) ds[client].push_back({clock, length});
}

void add_struct(Doc& doc, std::unique_ptr<Item> item) {
    Structs& structs = doc.clients[item->id.client];
    assert(structs.empty() || structs.back()->id.clock + structs.back()->length == item->id.clock);
    structs.push_back(std::move(item));
}

void turn_into_gc(Item& item) {
    item.kind = StructKind::Gc;
    item.content = Content{};
    item.parent = nullptr;
}

// Deletes the item and, for a type, everything below it.
void delete_tree(Doc& doc, Item* top) {
    Transaction& txn = *doc.txn;
    std::vector<Item*> work{top};
    while (!work.empty()) {
        Item* item = work.back();
        work.pop_back();
        if (item->kind != StructKind::Item || item->deleted) continue;
        item->deleted = true;
        add_delete(txn.deletes, item->id.client, item->id.clock, item->length);
        TypeNode* type = item->content.kind == ContentKind::Type ? item->content.type : nullptr;
        if (!type) continue;
        auto visit = [&](Item* child) {
            if (!child->is_deleted()) {
                work.push_back(child);
            } else if (child->id.clock < (txn.before.count(child->id.client) ? txn.before.at(child->id.client) : 0)) {
                txn.merge_ids.push_back(child->id);
            }
        };
        for (Item* child = type->start; child; child = child->right) visit(child);
        for (auto& [key, child] : type->map) visit(child);
    }
}

// Replaces a deleted item's content by its length; items below a collected type become GC.
void collect_item(Item& top) {
    std::vector<std::pair<Item*, bool>> work{{&top, false}};
    while (!work.empty()) {
        auto [item, parent_collected] = work.back();
        work.pop_back();
        if (TypeNode* type = item->content.kind == ContentKind::Type ? item->content.type : nullptr) {
            for (Item* child = type->start; child; child = child->right) work.push_back({child, true});
            for (auto& [key, last] : type->map) {
                for (Item* child = last; child; child = child->left) work.push_back({child, true});
            }
            type->start = nullptr;
            type->map.clear();
        }
        if (item->kind != StructKind::Item) continue;
        if (parent_collected) {
            turn_into_gc(*item);
        } else {
            Content gone;
            gone.kind = ContentKind::Deleted;
            gone.deleted_length = item->length;
            item->content = std::move(gone);
        }
    }
}

bool merge_with(Item& left, Item& right) {
    if (left.kind != right.kind) return false;
    if (left.kind != StructKind::Item) {
        left.length += right.length;
        return true;
    }
    if (!(right.origin == std::optional<Id>(left.last_id()) && left.right == &right &&
          same_id(left.right_origin, right.right_origin) && left.id.client == right.id.client &&
          left.id.clock + left.length == right.id.clock && left.deleted == right.deleted &&
          left.content.kind == right.content.kind && content_mergeable(left.content.kind))) {
        return false;
    }
    merge_content(left.content, std::move(right.content));
    left.right = right.right;
    if (left.right) left.right->left = &left;
    left.length += right.length;
    return true;
}

std::size_t merge_with_lefts(Structs& structs, std::size_t pos) {
    std::size_t i = pos;
    while (i > 0) {
        Item& left = *structs[i - 1];
        Item& right = *structs[i];
        if (left.is_deleted() != right.is_deleted() || left.kind != right.kind) break;
        if (right.kind == StructKind::Item && right.parent_sub && right.parent &&
            right.parent->map.count(*right.parent_sub) && right.parent->map[*right.parent_sub] == &right) {
            // Checked before the merge, which may drop right.
            if (!merge_with(left, right)) break;
            right.parent->map[*right.parent_sub] = &left;
        } else if (!merge_with(left, right)) {
            break;
        }
        --i;
    }
    const std::size_t merged = pos - i;
    if (merged) {
        structs.erase(structs.begin() + static_cast<std::ptrdiff_t>(pos + 1 - merged),
                      structs.begin() + static_cast<std::ptrdiff_t>(pos + 1));
    }
    return merged;
}

void collect_deleted(Doc& doc, const DeleteSet& ds) {
    for (const auto& [client, ranges] : ds) {
        Structs& structs = doc.clients[client];
        for (std::size_t di = ranges.size(); di-- > 0;) {
            const Clock end = ranges[di].clock + ranges[di].length;
            for (std::size_t si = find_struct_index(structs, ranges[di].clock);
                 si < structs.size() && structs[si]->id.clock < end; ++si) {
                Item& s = *structs[si];
                if (s.kind == StructKind::Item && s.deleted) collect_item(s);
            }
        }
    }
}

void merge_deleted(Doc& doc, const DeleteSet& ds) {
    for (const auto& [client, ranges] : ds) {
        Structs& structs = doc.clients[client];
        for (std::size_t di = ranges.size(); di-- > 0;) {
            const DeleteRange& r = ranges[di];
            auto si = static_cast<std::ptrdiff_t>(
                std::min(structs.size() - 1, 1 + find_struct_index(structs, r.clock + r.length - 1)));
            while (si > 0 && structs[static_cast<std::size_t>(si)]->id.clock >= r.clock) {
                si -= 1 + static_cast<std::ptrdiff_t>(merge_with_lefts(structs, static_cast<std::size_t>(si)));
            }
        }
    }
}

// What an item waits for: the client of a missing dependency; once none is missing, its
// left, right and parent are found.
std::optional<ClientId> resolve_item(Doc& doc, Item& item) {
    auto missing = [&](const std::optional<Id>& id) {
        return id && id->client != item.id.client && id->clock >= client_state(doc, id->client);
    };
    if (missing(item.origin)) return item.origin->client;
    if (missing(item.right_origin)) return item.right_origin->client;
    if (missing(item.parent_id)) return item.parent_id->client;
    if (item.origin) {
        item.left = item_clean_end(doc, *item.origin);
        item.origin = item.left->last_id();
    }
    if (item.right_origin) {
        item.right = item_clean_start(doc, *item.right_origin);
        item.right_origin = item.right->id;
    }
    const bool given = item.parent_name || item.parent_id;
    if ((item.left && item.left->kind == StructKind::Gc) || (item.right && item.right->kind == StructKind::Gc)) {
        item.parent = nullptr;
    } else if (!given) {
        Item* from = item.left && item.left->kind == StructKind::Item ? item.left
                     : item.right && item.right->kind == StructKind::Item ? item.right : nullptr;
        if (from) {
            item.parent = from->parent;
            item.parent_sub = from->parent_sub;
        }
    } else if (item.parent_id) {
        Item* parent_item = find_struct(doc, *item.parent_id);
        item.parent = parent_item->kind == StructKind::Item && parent_item->content.kind == ContentKind::Type
                          ? parent_item->content.type : nullptr;
    } else {
        item.parent = &root_type(doc, *item.parent_name);
    }
    return std::nullopt;
}

void integrate_item(Doc& doc, std::unique_ptr<Item> owned, Clock offset) {
    Item* self = owned.get();
    if (self->kind == StructKind::Gc) {
        self->id.clock += offset;
        self->length -= offset;
        add_struct(doc, std::move(owned));
        return;
    }
    if (offset > 0) {
        self->id.clock += offset;
        self->left = item_clean_end(doc, {self->id.client, self->id.clock - 1});
        self->origin = self->left->last_id();
        self->content = split_content(self->content, offset);
        self->length -= offset;
    }
    TypeNode* parent = self->parent;
    if (!parent) {
        turn_into_gc(*self);
        add_struct(doc, std::move(owned));
        return;
    }
    if ((!self->left && (!self->right || self->right->left)) || (self->left && self->left->right != self->right)) {
        Item* left = self->left;
        Item* o = nullptr;
        if (left) {
            o = left->right;
        } else if (self->parent_sub) {
            auto it = parent->map.find(*self->parent_sub);
            o = it == parent->map.end() ? nullptr : it->second;
            while (o && o->left) o = o->left;
        } else {
            o = parent->start;
        }
        std::unordered_set<Item*> conflicting, before_origin;
        while (o && o != self->right) {
            before_origin.insert(o);
            conflicting.insert(o);
            if (same_id(self->origin, o->origin)) {
                if (o->id.client < self->id.client) {
                    left = o;
                    conflicting.clear();
                } else if (same_id(self->right_origin, o->right_origin)) {
                    break;
                }
            } else if (o->origin && before_origin.count(find_struct(doc, *o->origin))) {
                if (!conflicting.count(find_struct(doc, *o->origin))) {
                    left = o;
                    conflicting.clear();
                }
            } else {
                break;
            }
            o = o->right;
        }
        self->left = left;
    }
    if (self->left) {
        self->right = self->left->right;
        self->left->right = self;
    } else {
        Item* r = nullptr;
        if (self->parent_sub) {
            auto it = parent->map.find(*self->parent_sub);
            r = it == parent->map.end() ? nullptr : it->second;
            while (r && r->left) r = r->left;
        } else {
            r = parent->start;
            parent->start = self;
        }
        self->right = r;
    }
    if (self->right) {
        self->right->left = self;
    } else if (self->parent_sub) {
        parent->map[*self->parent_sub] = self;
        if (self->left) delete_tree(doc, self->left);
    }
    add_struct(doc, std::move(owned));
    if (self->content.kind == ContentKind::Deleted) {
        add_delete(doc.txn->deletes, self->id.client, self->id.clock, self->length);
        self->deleted = true;
    } else if (self->content.kind == ContentKind::Type) {
        TypeNode& node = doc.nested.emplace_back();
        node.item = self;
        self->content.type = &node;
    }
    if ((parent->item && parent->item->is_deleted()) || (self->parent_sub && self->right)) delete_tree(doc, self);
}

struct RefQueue {
    Structs refs;
    std::size_t next = 0;
};

using PendingStructs = std::map<ClientId, Structs>;

// Joins two clock-ordered lists of one client's structs; a struct that repeats what an
// earlier one holds is cut to the part that is new, or dropped.
Structs join_refs(Structs a, Structs b) {
    Structs all;
    for (auto& s : a) all.push_back(std::move(s));
    for (auto& s : b) all.push_back(std::move(s));
    std::stable_sort(all.begin(), all.end(), [](const auto& x, const auto& y) { return x->id.clock < y->id.clock; });
    Structs out;
    Clock end = 0;
    for (auto& s : all) {
        const Clock s_end = s->id.clock + s->length;
        if (!out.empty() && s_end <= end) continue;
        if (!out.empty() && s->id.clock < end) {
            const Clock diff = end - s->id.clock;
            if (s->kind == StructKind::Item) {
                s->content = split_content(s->content, diff);
                s->origin = Id{s->id.client, end - 1};
            }
            s->id.clock = end;
            s->length -= diff;
        }
        end = s_end;
        out.push_back(std::move(s));
    }
    return out;
}

void keep_lowest(StateVector& into, ClientId client, Clock clock) {
    auto it = into.find(client);
    if (it == into.end() || it->second > clock) into[client] = clock;
}

// yjs's integration loop: each client's structs in order, a struct missing another client's
// struct first fetching that client's next ones; a struct that can't be placed sends it and
// the rest of its client to `rest`.
void integrate_refs(Doc& doc, std::vector<ClientRefs>&& clients, PendingStructs& rest, StateVector& missing_sv) {
    std::map<ClientId, RefQueue> queues;
    for (ClientRefs& c : clients) {
        if (!c.refs.empty()) queues[c.client].refs = std::move(c.refs);
    }
    std::vector<ClientId> ids;
    for (auto& [client, q] : queues) ids.push_back(client);
    if (ids.empty()) return;

    auto next_target = [&]() -> RefQueue* {
        while (!ids.empty()) {
            RefQueue& q = queues[ids.back()];
            if (q.next < q.refs.size()) return &q;
            ids.pop_back();
        }
        return nullptr;
    };
    struct Pos {
        ClientId client;
        std::size_t index;
    };
    RefQueue* current = next_target();
    if (!current) return;
    Pos head{current->refs[current->next]->id.client, current->next};
    ++current->next;
    std::vector<Pos> stack;
    std::map<ClientId, Clock> state;

    auto to_rest = [&]() {
        for (const Pos& p : stack) {
            auto it = queues.find(p.client);
            if (it == queues.end()) continue;
            RefQueue& q = it->second;
            Structs moved;
            for (std::size_t k = std::min(p.index, q.next); k < q.refs.size(); ++k) {
                if (q.refs[k]) moved.push_back(std::move(q.refs[k]));
            }
            rest[p.client] = join_refs(std::move(rest[p.client]), std::move(moved));
            q.next = q.refs.size();
            std::erase(ids, p.client);
        }
        stack.clear();
    };

    while (true) {
        Item* s = queues[head.client].refs[head.index].get();
        if (s && s->kind != StructKind::Skip) {
            auto st = state.find(s->id.client);
            if (st == state.end()) st = state.emplace(s->id.client, client_state(doc, s->id.client)).first;
            const Clock local = st->second;
            if (local < s->id.clock) {
                stack.push_back(head);
                keep_lowest(missing_sv, s->id.client, s->id.clock - 1);
                to_rest();
            } else {
                const std::optional<ClientId> missing =
                    s->kind == StructKind::Item ? resolve_item(doc, *s) : std::nullopt;
                if (missing) {
                    stack.push_back(head);
                    auto q = queues.find(*missing);
                    if (q == queues.end() || q->second.next >= q->second.refs.size()) {
                        keep_lowest(missing_sv, *missing, client_state(doc, *missing));
                        to_rest();
                    } else {
                        head = {*missing, q->second.next++};
                        continue;
                    }
                } else {
                    const Clock offset = local - s->id.clock;
                    if (offset < s->length) {
                        const ClientId client = s->id.client;
                        const Clock end = s->id.clock + s->length;
                        integrate_item(doc, std::move(queues[head.client].refs[head.index]), offset);
                        state[client] = end;
                    }
                }
            }
        }
        if (!stack.empty()) {
            head = stack.back();
            stack.pop_back();
        } else if (current && current->next < current->refs.size()) {
            head = {current->refs[current->next]->id.client, current->next};
            ++current->next;
        } else {
            current = next_target();
            if (!current) break;
            head = {current->refs[current->next]->id.client, current->next};
            ++current->next;
        }
    }
}

// Applies the ranges whose structs are here; returns the rest.
DeleteSet apply_deletes(Doc& doc, const DeleteSet& ds) {
    DeleteSet unapplied;
    for (const auto& [client, ranges] : ds) {
        const Clock state = client_state(doc, client);
        for (const DeleteRange& r : ranges) {
            const Clock end = r.clock + r.length;
            if (r.clock >= state) {
                add_delete(unapplied, client, r.clock, r.length);
                continue;
            }
            if (state < end) add_delete(unapplied, client, state, end - state);
            Structs& structs = doc.clients[client];
            std::size_t index = find_struct_index(structs, r.clock);
            Item* s = structs[index].get();
            if (!s->is_deleted() && s->id.clock < r.clock) {
                split_item(doc, s, r.clock - s->id.clock);
                ++index;
            }
            while (index < structs.size()) {
                s = structs[index++].get();
                if (s->id.clock >= end) break;
                if (!s->is_deleted()) {
                    if (end < s->id.clock + s->length) split_item(doc, s, end - s->id.clock);
                    delete_tree(doc, s);
                }
            }
        }
    }
    normalize_delete_set(unapplied);
    return unapplied;
}

DeleteSet join_delete_sets(DeleteSet a, const DeleteSet& b) {
    for (const auto& [client, ranges] : b) a[client].insert(a[client].end(), ranges.begin(), ranges.end());
    normalize_delete_set(a);
    return a;
}

}  // namespace

void normalize_delete_set(DeleteSet& ds) {
    for (auto it = ds.begin(); it != ds.end();) {
        auto& dels = it->second;
        std::sort(dels.begin(), dels.end(), [](const DeleteRange& a, const DeleteRange& b) { return a.clock < b.clock; });
        std::size_t j = 0;
        for (std::size_t i = 0; i < dels.size(); ++i) {
            if (j > 0 && dels[j - 1].clock + dels[j - 1].length >= dels[i].clock) {
                const Clock end = std::max(dels[j - 1].clock + dels[j - 1].length, dels[i].clock + dels[i].length);
                dels[j - 1].length = end - dels[j - 1].clock;
            } else {
                dels[j++] = dels[i];
            }
        }
        dels.resize(j);
        it = dels.empty() ? ds.erase(it) : std::next(it);
    }
}

ClientId new_client_id() {
    static const bool ready = sodium_init() >= 0;
    (void)ready;
    return randombytes_random();
}

TypeNode& root_type(Doc& doc, const std::string& name) {
    auto& slot = doc.roots[name];
    if (!slot) {
        slot = std::make_unique<TypeNode>();
        slot->name = name;
    }
    return *slot;
}

Clock client_state(const Doc& doc, ClientId client) {
    auto it = doc.clients.find(client);
    if (it == doc.clients.end() || it->second.empty()) return 0;
    const Item& last = *it->second.back();
    return last.id.clock + last.length;
}

StateVector state_vector(const Doc& doc) {
    StateVector sv;
    for (const auto& [client, structs] : doc.clients) {
        if (!structs.empty()) sv[client] = structs.back()->id.clock + structs.back()->length;
    }
    return sv;
}

std::size_t find_struct_index(const Structs& structs, Clock clock) {
    std::size_t lo = 0, hi = structs.size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        const Item& s = *structs[mid];
        if (s.id.clock + s.length <= clock) lo = mid + 1;
        else if (s.id.clock > clock) hi = mid;
        else return mid;
    }
    assert(false && "a clock below the client's state has a struct");
    return structs.size() - 1;
}

Item* find_struct(Doc& doc, Id id) {
    Structs& structs = doc.clients[id.client];
    return structs[find_struct_index(structs, id.clock)].get();
}

Item* split_item(Doc& doc, Item* left, Clock diff) {
    Structs& structs = doc.clients[left->id.client];
    const std::size_t index = find_struct_index(structs, left->id.clock);
    auto right = std::make_unique<Item>();
    right->id = {left->id.client, left->id.clock + diff};
    right->length = left->length - diff;
    right->left = left;
    right->origin = Id{left->id.client, left->id.clock + diff - 1};
    right->right = left->right;
    right->right_origin = left->right_origin;
    right->parent = left->parent;
    right->parent_sub = left->parent_sub;
    right->deleted = left->deleted;
    right->content = split_content(left->content, diff);
    Item* r = right.get();
    left->right = r;
    if (r->right) r->right->left = r;
    if (doc.txn) doc.txn->merge_ids.push_back(r->id);
    if (r->parent_sub && !r->right && r->parent) r->parent->map[*r->parent_sub] = r;
    left->length = diff;
    structs.insert(structs.begin() + static_cast<std::ptrdiff_t>(index + 1), std::move(right));
    return r;
}

Item* item_clean_start(Doc& doc, Id id) {
    Item* s = find_struct(doc, id);
    if (s->id.clock < id.clock && s->kind == StructKind::Item) return split_item(doc, s, id.clock - s->id.clock);
    return s;
}

Item* item_clean_end(Doc& doc, Id id) {
    Item* s = find_struct(doc, id);
    if (id.clock != s->id.clock + s->length - 1 && s->kind != StructKind::Gc) split_item(doc, s, id.clock - s->id.clock + 1);
    return s;
}

void begin_transaction(Doc& doc, Transaction& txn, bool local) {
    assert(!doc.txn);
    txn.before = state_vector(doc);
    txn.local = local;
    doc.txn = &txn;
}

void end_transaction(Doc& doc) {
    Transaction& txn = *doc.txn;
    normalize_delete_set(txn.deletes);
    const StateVector after = state_vector(doc);
    collect_deleted(doc, txn.deletes);
    merge_deleted(doc, txn.deletes);
    for (const auto& [client, clock] : after) {
        auto b = txn.before.find(client);
        const Clock before = b == txn.before.end() ? 0 : b->second;
        if (before == clock) continue;
        Structs& structs = doc.clients[client];
        const std::size_t first = std::max<std::size_t>(find_struct_index(structs, before == clock ? 0 : before), 1);
        for (std::size_t i = structs.size() - 1; i >= first && i > 0;) {
            const std::size_t step = 1 + merge_with_lefts(structs, i);
            if (step > i) break;
            i -= step;
        }
    }
    for (std::size_t k = txn.merge_ids.size(); k-- > 0;) {
        const Id id = txn.merge_ids[k];
        Structs& structs = doc.clients[id.client];
        const std::size_t pos = find_struct_index(structs, id.clock);
        if (pos + 1 < structs.size() && merge_with_lefts(structs, pos + 1) > 1) continue;
        if (pos > 0) merge_with_lefts(structs, pos);
    }
    auto before_own = txn.before.find(doc.client_id);
    auto after_own = after.find(doc.client_id);
    const Clock b = before_own == txn.before.end() ? 0 : before_own->second;
    const Clock a = after_own == after.end() ? 0 : after_own->second;
    if (!txn.local && a != b) doc.client_id = new_client_id();
    doc.txn = nullptr;
}

void apply_update(Doc& doc, DecodedUpdate&& update) {
    PendingStructs rest;
    StateVector rest_missing;
    integrate_refs(doc, std::move(update.clients), rest, rest_missing);
    bool retry = false;
    if (!doc.pending.empty()) {
        for (const auto& [client, clock] : doc.pending_missing) {
            if (clock < client_state(doc, client)) {
                retry = true;
                break;
            }
        }
        for (const auto& [client, clock] : rest_missing) keep_lowest(doc.pending_missing, client, clock);
        for (auto& [client, structs] : rest) {
            doc.pending[client] = join_refs(std::move(doc.pending[client]), std::move(structs));
        }
    } else if (!rest.empty()) {
        doc.pending = std::move(rest);
        doc.pending_missing = std::move(rest_missing);
    }
    DeleteSet ds_rest = apply_deletes(doc, update.deletes);
    if (!doc.pending_deletes.empty()) {
        DeleteSet earlier = std::move(doc.pending_deletes);
        doc.pending_deletes.clear();
        DeleteSet ds_rest2 = apply_deletes(doc, earlier);
        doc.pending_deletes = join_delete_sets(std::move(ds_rest), ds_rest2);
    } else {
        doc.pending_deletes = std::move(ds_rest);
    }
    if (retry) {
        DecodedUpdate again;
        for (auto& [client, structs] : doc.pending) again.clients.push_back({client, std::move(structs)});
        doc.pending.clear();
        doc.pending_missing.clear();
        apply_update(doc, std::move(again));
    }
}

Item* insert_item(Doc& doc, TypeNode& parent, Item* left, Item* right, Content content) {
    auto item = std::make_unique<Item>();
    item->id = {doc.client_id, client_state(doc, doc.client_id)};
    item->length = content_length(content);
    item->left = left;
    item->right = right;
    if (left) item->origin = left->last_id();
    if (right) item->right_origin = right->id;
    item->parent = &parent;
    item->content = std::move(content);
    Item* raw = item.get();
    integrate_item(doc, std::move(item), 0);
    return raw;
}

void delete_item(Doc& doc, Item* item) { delete_tree(doc, item); }

DeleteSet delete_set_of_store(const Doc& doc) {
    DeleteSet ds;
    for (const auto& [client, structs] : doc.clients) {
        std::vector<DeleteRange> ranges;
        for (std::size_t i = 0; i < structs.size(); ++i) {
            if (!structs[i]->is_deleted()) continue;
            const Clock clock = structs[i]->id.clock;
            Clock length = structs[i]->length;
            while (i + 1 < structs.size() && structs[i + 1]->is_deleted()) length += structs[++i]->length;
            ranges.push_back({clock, length});
        }
        if (!ranges.empty()) ds[client] = std::move(ranges);
    }
    return ds;
}

}  // namespace tavrik::crdt
