#include "ui/views/images/avif/avif_container.h"

#include <algorithm>
#include <map>

namespace tavrik {
namespace {

// Big-endian fields of one box's body; a read past the end marks the reader failed and gives 0.
struct Reader {
    std::string_view bytes;
    std::size_t pos = 0;
    bool ok = true;

    std::size_t left() const { return bytes.size() - pos; }
    bool has(std::uint64_t n) {
        if (ok && n <= left()) return true;
        ok = false;
        return false;
    }
    std::uint64_t number(unsigned size) {
        if (!has(size)) return 0;
        std::uint64_t v = 0;
        for (unsigned i = 0; i < size; ++i) v = v << 8 | static_cast<std::uint8_t>(bytes[pos + i]);
        pos += size;
        return v;
    }
    std::uint8_t u8() { return static_cast<std::uint8_t>(number(1)); }
    std::uint16_t u16() { return static_cast<std::uint16_t>(number(2)); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(number(4)); }
    std::uint64_t u64() { return number(8); }
    std::string_view take(std::uint64_t n) {
        if (!has(n)) return {};
        std::string_view out = bytes.substr(pos, static_cast<std::size_t>(n));
        pos += static_cast<std::size_t>(n);
        return out;
    }
    std::string fourcc() { return std::string(take(4)); }
    // A full box's version; its flags go to `flags` when asked.
    std::uint8_t version(std::uint32_t* flags = nullptr) {
        const std::uint32_t word = u32();
        if (flags) *flags = word & 0xFFFFFF;
        return static_cast<std::uint8_t>(word >> 24);
    }
    std::string_view rest() { return take(left()); }
};

struct Box {
    std::string type;
    std::string_view body;
};

// The boxes inside `bytes`, in order; none when one of them runs past the end.
std::optional<std::vector<Box>> boxes_in(std::string_view bytes) {
    std::vector<Box> out;
    Reader r{bytes};
    while (r.ok && r.left() > 0) {
        const std::size_t begin = r.pos;
        std::uint64_t size = r.u32();
        Box box{r.fourcc(), {}};
        if (size == 1) size = r.u64();
        else if (size == 0) size = bytes.size() - begin;
        if (box.type == "uuid") r.take(16);
        if (!r.ok) return std::nullopt;
        const std::size_t header = r.pos - begin;
        if (size < header || size - header > r.left()) return std::nullopt;
        box.body = r.take(size - header);
        out.push_back(std::move(box));
    }
    if (!r.ok) return std::nullopt;
    return out;
}

const Box* first_box(const std::vector<Box>& boxes, std::string_view type) {
    for (const Box& b : boxes)
        if (b.type == type) return &b;
    return nullptr;
}

std::optional<std::vector<Box>> children(const Box* box, std::size_t skip = 0) {
    if (!box) return std::vector<Box>{};
    if (box->body.size() < skip) return std::nullopt;
    return boxes_in(box->body.substr(skip));
}

struct Extent {
    std::uint64_t offset = 0, length = 0;
};

struct Item {
    std::string type;
    std::uint8_t method = 0;
    std::vector<Extent> extents;
    bool located = false;
};

struct ItemReference {
    std::string type;
    std::uint32_t from = 0;
    std::vector<std::uint32_t> to;
};

bool read_iloc(std::string_view body, std::map<std::uint32_t, Item>& items) {
    Reader r{body};
    const std::uint8_t v = r.version();
    if (v > 2) return false;
    const std::uint8_t sizes = r.u8(), more = r.u8();
    const unsigned offset_size = sizes >> 4, length_size = sizes & 15, base_size = more >> 4;
    const unsigned index_size = v >= 1 ? more & 15 : 0;
    for (unsigned s : {offset_size, length_size, base_size, index_size})
        if (s != 0 && s != 4 && s != 8) return false;
    const std::uint32_t count = v < 2 ? r.u16() : r.u32();
    for (std::uint32_t i = 0; i < count && r.ok; ++i) {
        const std::uint32_t id = v < 2 ? r.u16() : r.u32();
        std::uint8_t method = 0;
        if (v >= 1) method = static_cast<std::uint8_t>(r.u16() & 15);
        r.u16();  // data reference index
        const std::uint64_t base = r.number(base_size);
        const std::uint16_t extents = r.u16();
        Item& item = items[id];
        item.located = true;
        item.method = method;
        item.extents.clear();
        for (std::uint16_t e = 0; e < extents && r.ok; ++e) {
            r.number(index_size);
            const std::uint64_t offset = r.number(offset_size), length = r.number(length_size);
            if (offset > UINT64_MAX - base) return false;
            item.extents.push_back({base + offset, length});
        }
    }
    return r.ok;
}

bool read_iinf(std::string_view body, std::map<std::uint32_t, Item>& items) {
    Reader r{body};
    const std::uint8_t v = r.version();
    const std::uint32_t count = v == 0 ? r.u16() : r.u32();
    if (!r.ok) return false;
    std::optional<std::vector<Box>> entries = boxes_in(r.rest());
    if (!entries || entries->size() < count) return false;
    for (const Box& b : *entries) {
        if (b.type != "infe") continue;
        Reader e{b.body};
        const std::uint8_t ev = e.version();
        if (ev < 2) continue;  // no item type
        const std::uint32_t id = ev == 2 ? e.u16() : e.u32();
        e.u16();  // protection index
        std::string type = e.fourcc();
        if (!e.ok) return false;
        items[id].type = std::move(type);
    }
    return true;
}

bool read_iref(std::string_view body, std::vector<ItemReference>& refs) {
    Reader r{body};
    const std::uint8_t v = r.version();
    if (!r.ok) return false;
    std::optional<std::vector<Box>> entries = boxes_in(r.rest());
    if (!entries) return false;
    for (const Box& b : *entries) {
        Reader e{b.body};
        ItemReference ref{b.type, v == 0 ? e.u16() : e.u32(), {}};
        const std::uint16_t n = e.u16();
        for (std::uint16_t i = 0; i < n && e.ok; ++i) ref.to.push_back(v == 0 ? e.u16() : e.u32());
        if (!e.ok) return false;
        refs.push_back(std::move(ref));
    }
    return true;
}

// The indices (from 1) of each item's properties.
bool read_ipma(std::string_view body, std::map<std::uint32_t, std::vector<std::uint16_t>>& out) {
    Reader r{body};
    std::uint32_t flags = 0;
    const std::uint8_t v = r.version(&flags);
    const std::uint32_t count = r.u32();
    for (std::uint32_t i = 0; i < count && r.ok; ++i) {
        const std::uint32_t id = v < 1 ? r.u16() : r.u32();
        const std::uint8_t n = r.u8();
        for (std::uint8_t k = 0; k < n && r.ok; ++k)
            out[id].push_back((flags & 1) ? static_cast<std::uint16_t>(r.u16() & 0x7FFF)
                                          : static_cast<std::uint16_t>(r.u8() & 0x7F));
    }
    return r.ok;
}

bool is_alpha_aux(std::string_view auxc_body) {
    Reader r{auxc_body};
    r.version();
    std::string_view rest = r.rest();
    const std::string_view urn = rest.substr(0, rest.find('\0'));
    return urn == "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha" || urn == "urn:mpeg:hevc:2015:auxid:1";
}

// An AV1 item's coded bytes, its extents joined; none when it has no data or an extent lies
// outside its source.
std::optional<std::string> item_data(const Item& item, std::string_view file, std::string_view idat) {
    if (item.type != "av01" || !item.located || item.extents.empty() || item.method > 1) return std::nullopt;
    const std::string_view source = item.method == 0 ? file : idat;
    std::string out;
    for (const Extent& e : item.extents) {
        if (e.offset > source.size()) return std::nullopt;
        const std::uint64_t length = e.length == 0 ? source.size() - e.offset : e.length;
        if (length > source.size() - e.offset || out.size() + length > file.size()) return std::nullopt;
        out.append(source.substr(static_cast<std::size_t>(e.offset), static_cast<std::size_t>(length)));
    }
    return out;
}

bool read_meta(const Box& meta, std::string_view file, AvifContainer& out) {
    std::optional<std::vector<Box>> kids = children(&meta, 4);
    if (!kids) return false;
    std::map<std::uint32_t, Item> items;
    std::vector<ItemReference> refs;
    std::map<std::uint32_t, std::vector<std::uint16_t>> associations;
    std::vector<Box> properties;
    std::optional<std::uint32_t> primary;
    std::string_view idat;
    for (const Box& b : *kids) {
        if (b.type == "pitm") {
            Reader r{b.body};
            primary = r.version() == 0 ? r.u16() : r.u32();
            if (!r.ok) return false;
        } else if (b.type == "iloc") {
            if (!read_iloc(b.body, items)) return false;
        } else if (b.type == "iinf") {
            if (!read_iinf(b.body, items)) return false;
        } else if (b.type == "iref") {
            if (!read_iref(b.body, refs)) return false;
        } else if (b.type == "idat") {
            idat = b.body;
        } else if (b.type == "iprp") {
            std::optional<std::vector<Box>> parts = children(&b);
            if (!parts) return false;
            for (const Box& p : *parts) {
                if (p.type == "ipco") {
                    std::optional<std::vector<Box>> props = children(&p);
                    if (!props) return false;
                    properties = std::move(*props);
                } else if (p.type == "ipma" && !read_ipma(p.body, associations)) {
                    return false;
                }
            }
        }
    }
    if (!primary) return true;
    if (auto it = items.find(*primary); it != items.end()) out.primary_data = item_data(it->second, file, idat);
    std::optional<std::uint32_t> alpha;
    for (const ItemReference& ref : refs) {
        if (ref.type != "auxl" || std::find(ref.to.begin(), ref.to.end(), *primary) == ref.to.end()) continue;
        for (std::uint16_t index : associations[ref.from])
            if (index >= 1 && index <= properties.size() && properties[index - 1].type == "auxC" &&
                is_alpha_aux(properties[index - 1].body))
                alpha = ref.from;
        if (alpha) break;
    }
    if (!alpha) return true;
    out.has_alpha_item = true;
    if (auto it = items.find(*alpha); it != items.end()) out.alpha_data = item_data(it->second, file, idat);
    for (const ItemReference& ref : refs) {
        if (ref.type != "prem") continue;
        const bool has_primary = std::find(ref.to.begin(), ref.to.end(), *primary) != ref.to.end();
        const bool has_alpha = std::find(ref.to.begin(), ref.to.end(), *alpha) != ref.to.end();
        if ((ref.from == *alpha && has_primary) || (ref.from == *primary && has_alpha)) out.premultiplied = true;
    }
    return true;
}

bool read_trak(const Box& trak, AvifTrack& track) {
    std::optional<std::vector<Box>> kids = children(&trak);
    if (!kids) return false;
    if (const Box* tkhd = first_box(*kids, "tkhd")) {
        Reader r{tkhd->body};
        if (r.version() == 1) r.take(16);
        else r.take(8);
        const std::uint32_t id = r.u32();
        if (!r.ok) return false;
        track.id = id;
    }
    if (const Box* tref = first_box(*kids, "tref")) {
        std::optional<std::vector<Box>> refs = children(tref);
        if (!refs) return false;
        for (const Box& b : *refs) {
            if (b.body.size() % 4) return false;
            AvifTrackReference ref{b.type, {}};
            Reader r{b.body};
            while (r.left() > 0) ref.track_ids.push_back(r.u32());
            track.references.push_back(std::move(ref));
        }
    }
    std::optional<std::vector<Box>> mdia = children(first_box(*kids, "mdia"));
    if (!mdia) return false;
    if (const Box* mdhd = first_box(*mdia, "mdhd")) {
        Reader r{mdhd->body};
        if (r.version() == 1) r.take(16);
        else r.take(8);
        const std::uint32_t timescale = r.u32();
        if (!r.ok) return false;
        track.timescale = timescale;
    }
    if (const Box* hdlr = first_box(*mdia, "hdlr")) {
        Reader r{hdlr->body};
        r.version();
        r.u32();
        const std::string handler = r.fourcc();
        if (!r.ok) return false;
        track.kind = handler == "vide"   ? AvifTrackKind::Video
                     : handler == "pict" ? AvifTrackKind::Picture
                     : handler == "auxv" ? AvifTrackKind::AuxiliaryVideo
                                         : AvifTrackKind::Other;
    }
    std::optional<std::vector<Box>> minf = children(first_box(*mdia, "minf"));
    if (!minf) return false;
    std::optional<std::vector<Box>> stbl = children(first_box(*minf, "stbl"));
    if (!stbl) return false;
    for (const Box& b : *stbl) {
        if (b.type == "stsz") track.stsz = b.body;
        else if (b.type == "stsc") track.stsc = b.body;
        else if (b.type == "stco") track.stco = b.body, track.large_offsets = false;
        else if (b.type == "co64") track.stco = b.body, track.large_offsets = true;
        else if (b.type == "stts") track.stts = b.body;
        else if (b.type == "ctts") track.ctts = b.body;
    }
    return true;
}

}  // namespace

std::optional<AvifContainer> parse_avif_container(std::string_view file) {
    std::optional<std::vector<Box>> top = boxes_in(file);
    if (!top || top->empty() || top->front().type != "ftyp") return std::nullopt;
    AvifContainer out;
    if (const Box* meta = first_box(*top, "meta"); meta && !read_meta(*meta, file, out)) return std::nullopt;
    if (const Box* moov = first_box(*top, "moov")) {
        std::optional<std::vector<Box>> kids = children(moov);
        if (!kids) return std::nullopt;
        for (const Box& b : *kids) {
            if (b.type != "trak") continue;
            AvifTrack track;
            if (!read_trak(b, track)) return std::nullopt;
            out.tracks.push_back(std::move(track));
        }
    }
    return out;
}

bool references_track(const AvifTrack& track, std::uint32_t id) {
    for (const AvifTrackReference& ref : track.references)
        if (std::find(ref.track_ids.begin(), ref.track_ids.end(), id) != ref.track_ids.end()) return true;
    return false;
}

std::optional<AvifSampleTable> avif_sample_table(const AvifTrack& track, std::size_t keep) {
    if (track.stsz.empty() || track.stsc.empty() || track.stco.empty()) return std::nullopt;
    Reader sizes{track.stsz};
    sizes.version();
    const std::uint32_t fixed_size = sizes.u32();
    AvifSampleTable table;
    table.count = sizes.u32();
    if (!sizes.ok || (fixed_size == 0 && table.count > sizes.left() / 4)) return std::nullopt;
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(table.count, keep));

    Reader chunks{track.stco};
    chunks.version();
    const std::uint32_t chunk_count = chunks.u32();
    const unsigned offset_bytes = track.large_offsets ? 8 : 4;
    if (!chunks.ok || chunk_count > chunks.left() / offset_bytes) return std::nullopt;

    Reader runs{track.stsc};
    runs.version();
    const std::uint32_t run_count = runs.u32();
    if (!runs.ok || run_count == 0 || run_count > runs.left() / 12) return std::nullopt;
    struct Run {
        std::uint32_t first_chunk, samples;
    };
    std::vector<Run> run_list;
    for (std::uint32_t i = 0; i < run_count; ++i) {
        Run run{runs.u32(), runs.u32()};
        runs.u32();  // sample description
        if (run.first_chunk == 0 || (!run_list.empty() && run.first_chunk <= run_list.back().first_chunk))
            return std::nullopt;
        run_list.push_back(run);
    }

    std::size_t run = 0;
    for (std::uint32_t c = 1; c <= chunk_count && table.samples.size() < wanted; ++c) {
        while (run + 1 < run_list.size() && run_list[run + 1].first_chunk <= c) ++run;
        std::uint64_t at = chunks.number(offset_bytes);
        if (c < run_list[0].first_chunk) continue;
        for (std::uint32_t s = 0; s < run_list[run].samples && table.samples.size() < wanted; ++s) {
            const std::uint64_t size = fixed_size ? fixed_size : sizes.u32();
            if (!sizes.ok || at > UINT64_MAX - size) return std::nullopt;
            table.samples.push_back({at, at + size, 0, 0});
            at += size;
        }
    }
    if (table.samples.size() < wanted) return std::nullopt;

    // Decoding times from the durations, then the composition offsets.
    Reader times{track.stts};
    if (!track.stts.empty()) {
        times.version();
        const std::uint32_t entries = times.u32();
        if (!times.ok || entries > times.left() / 8) return std::nullopt;
        std::int64_t t = 0;
        std::size_t i = 0;
        for (std::uint32_t e = 0; e < entries && i < wanted; ++e) {
            const std::uint32_t n = times.u32(), delta = times.u32();
            for (std::uint32_t k = 0; k < n && i < wanted; ++k, ++i) {
                table.samples[i].composition_start = t;
                table.samples[i].composition_end = t + delta;
                t += delta;
            }
        }
    }
    if (!track.ctts.empty()) {
        Reader shifts{track.ctts};
        const std::uint8_t v = shifts.version();
        const std::uint32_t entries = shifts.u32();
        if (!shifts.ok || entries > shifts.left() / 8) return std::nullopt;
        std::size_t i = 0;
        for (std::uint32_t e = 0; e < entries && i < wanted; ++e) {
            const std::uint32_t n = shifts.u32(), raw = shifts.u32();
            const std::int64_t shift = v == 0 ? std::int64_t{raw} : std::int64_t{static_cast<std::int32_t>(raw)};
            for (std::uint32_t k = 0; k < n && i < wanted; ++k, ++i) {
                table.samples[i].composition_start += shift;
                table.samples[i].composition_end += shift;
            }
        }
    }
    return table;
}

}  // namespace tavrik
