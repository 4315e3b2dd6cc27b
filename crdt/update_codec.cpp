#include "crdt/update_codec.h"

#include <algorithm>
#include <deque>
#include <set>

#include "crdt/lib0_codec.h"

namespace tavrik::crdt {
namespace {

constexpr std::uint8_t kBitOrigin = 0x80;
constexpr std::uint8_t kBitRightOrigin = 0x40;
constexpr std::uint8_t kBitParentSub = 0x20;
constexpr std::uint8_t kRefMask = 0x1F;
constexpr std::uint8_t kRefGc = 0;
constexpr std::uint8_t kRefSkip = 10;

bool read_id(Lib0Reader& in, Id& id) { return in.var_uint(id.client) && in.var_uint(id.clock); }

Error malformed(const char* what) { return make_error(std::string("The update is damaged: ") + what + "."); }

// A reference into the struct's own client must point to a struct written before it.
bool points_back(const std::optional<Id>& ref, const Id& self) {
    return !ref || ref->client != self.client || ref->clock < self.clock;
}

Result<std::unique_ptr<Item>> read_struct(Lib0Reader& in, ClientId client, Clock clock) {
    std::uint8_t info = 0;
    if (!in.u8(info)) return malformed("a struct is cut off");
    auto s = std::make_unique<Item>();
    s->id = {client, clock};
    const std::uint8_t ref = info & kRefMask;
    if (ref == kRefGc || ref == kRefSkip) {
        s->kind = ref == kRefGc ? StructKind::Gc : StructKind::Skip;
        if (!in.var_uint(s->length) || s->length == 0) return malformed("a struct has no length");
        return s;
    }
    if (ref > static_cast<std::uint8_t>(ContentKind::Doc)) return malformed("a struct is of an unknown kind");
    if (info & kBitOrigin) {
        Id id;
        if (!read_id(in, id)) return malformed("an origin is cut off");
        s->origin = id;
    }
    if (info & kBitRightOrigin) {
        Id id;
        if (!read_id(in, id)) return malformed("a right origin is cut off");
        s->right_origin = id;
    }
    if (!(info & (kBitOrigin | kBitRightOrigin))) {
        std::uint64_t named = 0;
        if (!in.var_uint(named) || named > 1) return malformed("a parent is cut off");
        if (named) {
            std::string_view name;
            if (!in.var_string(name)) return malformed("a parent name is cut off");
            s->parent_name = std::string(name);
        } else {
            Id id;
            if (!read_id(in, id)) return malformed("a parent is cut off");
            s->parent_id = id;
        }
        if (info & kBitParentSub) {
            std::string_view key;
            if (!in.var_string(key)) return malformed("a key is cut off");
            s->parent_sub = std::string(key);
        }
    }
    if (!read_content(in, static_cast<ContentKind>(ref), s->content)) return malformed("a struct's content is cut off or invalid");
    s->length = content_length(s->content);
    if (!points_back(s->origin, s->id) || !points_back(s->right_origin, s->id) || !points_back(s->parent_id, s->id)) {
        return malformed("a struct points to one of its client's later structs");
    }
    return s;
}

struct WriteView {
    const Item* item;
    Clock offset;
};

void write_item(Lib0Writer& out, const Item& s, Clock offset) {
    if (s.kind != StructKind::Item) {
        out.u8(s.kind == StructKind::Gc ? kRefGc : kRefSkip);
        out.var_uint(s.length - offset);
        return;
    }
    const std::optional<Id> origin = offset > 0 ? std::optional<Id>(Id{s.id.client, s.id.clock + offset - 1}) : s.origin;
    std::uint8_t info = static_cast<std::uint8_t>(s.content.kind) & kRefMask;
    if (origin) info |= kBitOrigin;
    if (s.right_origin) info |= kBitRightOrigin;
    if (s.parent_sub) info |= kBitParentSub;
    out.u8(info);
    if (origin) {
        out.var_uint(origin->client);
        out.var_uint(origin->clock);
    }
    if (s.right_origin) {
        out.var_uint(s.right_origin->client);
        out.var_uint(s.right_origin->clock);
    }
    if (!origin && !s.right_origin) {
        const std::string* name = s.parent ? (s.parent->item ? nullptr : &s.parent->name)
                                           : (s.parent_name ? &*s.parent_name : nullptr);
        const std::optional<Id> parent_id = s.parent ? (s.parent->item ? std::optional<Id>(s.parent->item->id) : std::nullopt)
                                                     : s.parent_id;
        if (name) {
            out.var_uint(1);
            out.var_string(*name);
        } else {
            out.var_uint(0);
            out.var_uint(parent_id ? parent_id->client : 0);
            out.var_uint(parent_id ? parent_id->clock : 0);
        }
        if (s.parent_sub) out.var_string(*s.parent_sub);
    }
    write_content(out, s.content, offset);
}

void write_delete_set(Lib0Writer& out, const DeleteSet& ds) {
    out.var_uint(ds.size());
    for (auto it = ds.rbegin(); it != ds.rend(); ++it) {
        out.var_uint(it->first);
        out.var_uint(it->second.size());
        for (const DeleteRange& r : it->second) {
            out.var_uint(r.clock);
            out.var_uint(r.length);
        }
    }
}

// The structs of one client after a clock: those of the store, then the pending ones, with a
// skip over any gap between them. Skips are made in `skips`.
std::vector<WriteView> client_views(const Structs* stored, const Structs* pending, Clock from,
                                    std::deque<Item>& skips) {
    std::vector<WriteView> views;
    Clock end = from;
    auto add = [&](const Structs& structs) {
        for (const auto& s : structs) {
            const Clock s_end = s->id.clock + s->length;
            if (s_end <= end) continue;
            if (!views.empty() && s->id.clock > end) {
                Item& skip = skips.emplace_back();
                skip.kind = StructKind::Skip;
                skip.id = {s->id.client, end};
                skip.length = s->id.clock - end;
                views.push_back({&skip, 0});
            }
            views.push_back({s.get(), s->id.clock < end ? end - s->id.clock : 0});
            end = s_end;
        }
    };
    if (stored) add(*stored);
    if (pending) add(*pending);
    return views;
}

}  // namespace

Result<DecodedUpdate> decode_update(std::span<const std::uint8_t> bytes) {
    Lib0Reader in(bytes);
    DecodedUpdate update;
    std::uint64_t groups = 0;
    if (!in.var_uint(groups)) return malformed("it has no struct count");
    std::set<ClientId> seen;
    for (std::uint64_t g = 0; g < groups; ++g) {
        std::uint64_t count = 0;
        ClientId client = 0;
        Clock clock = 0;
        if (!in.var_uint(count) || !in.var_uint(client) || !in.var_uint(clock)) return malformed("a client's structs are cut off");
        if (!seen.insert(client).second) return malformed("a client's structs come twice");
        ClientRefs refs{client, {}};
        for (std::uint64_t k = 0; k < count; ++k) {
            auto s = read_struct(in, client, clock);
            if (!s) return std::move(s).take_error();
            clock += s.value()->length;
            if (clock > kMaxSafeInteger) return malformed("a clock overflows");
            refs.refs.push_back(std::move(s.value()));
        }
        update.clients.push_back(std::move(refs));
    }
    std::uint64_t delete_clients = 0;
    if (!in.var_uint(delete_clients)) return malformed("the deletions are cut off");
    for (std::uint64_t c = 0; c < delete_clients; ++c) {
        ClientId client = 0;
        std::uint64_t count = 0;
        if (!in.var_uint(client) || !in.var_uint(count)) return malformed("the deletions are cut off");
        for (std::uint64_t k = 0; k < count; ++k) {
            DeleteRange r;
            if (!in.var_uint(r.clock) || !in.var_uint(r.length)) return malformed("a deletion is cut off");
            if (r.clock + r.length > kMaxSafeInteger) return malformed("a deletion overflows");
            if (r.length > 0) update.deletes[client].push_back(r);
        }
    }
    if (!in.at_end()) return malformed("bytes follow its end");
    normalize_delete_set(update.deletes);
    return update;
}

std::vector<std::uint8_t> encode_update(const Doc& doc, const StateVector& target) {
    std::map<ClientId, Clock> from;
    auto target_clock = [&](ClientId client) {
        auto it = target.find(client);
        return it == target.end() ? Clock{0} : it->second;
    };
    for (const auto& [client, structs] : doc.clients) {
        if (!structs.empty() && client_state(doc, client) > target_clock(client)) from[client] = target_clock(client);
    }
    for (const auto& [client, structs] : doc.pending) {
        if (!structs.empty() && structs.back()->id.clock + structs.back()->length > target_clock(client)) {
            from[client] = target_clock(client);
        }
    }
    std::deque<Item> skips;
    std::vector<std::pair<ClientId, std::vector<WriteView>>> groups;
    for (auto it = from.rbegin(); it != from.rend(); ++it) {
        auto stored = doc.clients.find(it->first);
        auto pending = doc.pending.find(it->first);
        auto views = client_views(stored == doc.clients.end() ? nullptr : &stored->second,
                                  pending == doc.pending.end() ? nullptr : &pending->second, it->second, skips);
        if (!views.empty()) groups.emplace_back(it->first, std::move(views));
    }
    Lib0Writer out;
    out.var_uint(groups.size());
    for (const auto& [client, views] : groups) {
        out.var_uint(views.size());
        out.var_uint(client);
        out.var_uint(views.front().item->id.clock + views.front().offset);
        for (const WriteView& v : views) write_item(out, *v.item, v.offset);
    }
    DeleteSet ds = delete_set_of_store(doc);
    for (const auto& [client, ranges] : doc.pending_deletes) ds[client].insert(ds[client].end(), ranges.begin(), ranges.end());
    normalize_delete_set(ds);
    write_delete_set(out, ds);
    return out.take();
}

std::vector<std::uint8_t> encode_state_vector(const StateVector& sv) {
    Lib0Writer out;
    out.var_uint(sv.size());
    for (auto it = sv.rbegin(); it != sv.rend(); ++it) {
        out.var_uint(it->first);
        out.var_uint(it->second);
    }
    return out.take();
}

Result<StateVector> decode_state_vector(std::span<const std::uint8_t> bytes) {
    Lib0Reader in(bytes);
    std::uint64_t count = 0;
    if (!in.var_uint(count)) return make_error("The version is damaged.");
    StateVector sv;
    for (std::uint64_t k = 0; k < count; ++k) {
        ClientId client = 0;
        Clock clock = 0;
        if (!in.var_uint(client) || !in.var_uint(clock)) return make_error("The version is damaged.");
        sv[client] = clock;
    }
    if (!in.at_end()) return make_error("The version is damaged.");
    return sv;
}

}  // namespace tavrik::crdt
