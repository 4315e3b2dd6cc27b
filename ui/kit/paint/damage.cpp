#include "ui/kit/paint/damage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <imgui_internal.h>

namespace tavrik {
namespace {

// Runs of triangles are compared this many at a time: their indices and the vertices those
// reach with memcmp, and one by one only in a run that differs.
constexpr std::uint32_t kChunk = 256;
// More rectangles than this are joined, the two that grow least first.
constexpr std::size_t kMostRects = 4;
// Two changed runs of a batch are told apart where they differ while they hold at most this
// many triangles between them, to this depth of anchors; past that, the box around them is the
// damage.
constexpr std::size_t kMostDiffed = 8192;
constexpr int kDiffDepth = 6;
// Opaque fills are looked for only over damage rectangles at least this many pixels each way, and
// only those that cover as much of one.
constexpr int kLeastOccluder = 24;

bool same_vertex(const ImDrawVert& a, const ImDrawVert& b) { return std::memcmp(&a, &b, sizeof(ImDrawVert)) == 0; }

bool same_triangle(const PaintBatch& a, std::uint32_t ta, const PaintBatch& b, std::uint32_t tb) {
    const ImDrawIdx* ia = a.indices + 3 * std::size_t(ta);
    const ImDrawIdx* ib = b.indices + 3 * std::size_t(tb);
    return same_vertex(a.vertices[ia[0]], b.vertices[ib[0]]) && same_vertex(a.vertices[ia[1]], b.vertices[ib[1]]) &&
           same_vertex(a.vertices[ia[2]], b.vertices[ib[2]]);
}

// The lowest and highest vertex that `count` triangles from `t` use.
std::pair<ImDrawIdx, ImDrawIdx> vertex_span(const PaintBatch& b, std::uint32_t t, std::uint32_t count) {
    const ImDrawIdx* idx = b.indices + 3 * std::size_t(t);
    const std::size_t n = 3 * std::size_t(count);
    ImDrawIdx lo = idx[0], hi = idx[0];
    for (std::size_t k = 1; k < n; ++k) {
        lo = std::min(lo, idx[k]);
        hi = std::max(hi, idx[k]);
    }
    return {lo, hi};
}

// Whether `count` triangles from `ta` and `tb` are all the same, by their indices and the
// vertices those reach; false says only that some may differ.
bool same_run(const PaintBatch& a, std::uint32_t ta, const PaintBatch& b, std::uint32_t tb, std::uint32_t count) {
    if (std::memcmp(a.indices + 3 * std::size_t(ta), b.indices + 3 * std::size_t(tb), 3 * std::size_t(count) * sizeof(ImDrawIdx)) != 0)
        return false;
    const auto [lo, hi] = vertex_span(a, ta, count);
    return std::memcmp(a.vertices + lo, b.vertices + lo, sizeof(ImDrawVert) * (std::size_t(hi - lo) + 1)) == 0;
}

bool same_state(const PaintBatch& a, const PaintBatch& b) { return a.scissor == b.scissor && a.texture == b.texture; }

// A place between two triangles of a frame: before the `triangle`th of batch `batch`.
struct Place {
    std::size_t batch = 0;
    std::uint32_t triangle = 0;
};

// How many triangles two runs begin with in common: `a` from `pa`, `b` from `pb`, across
// batches while their state agrees, at most `most`.
std::uint64_t common_start(const PaintBatches& a, Place pa, const PaintBatches& b, Place pb, std::uint64_t most) {
    std::uint64_t n = 0;
    while (n < most && pa.batch < a.batches.size() && pb.batch < b.batches.size()) {
        const PaintBatch& ba = a.batches[pa.batch];
        const PaintBatch& bb = b.batches[pb.batch];
        if (!same_state(ba, bb)) return n;
        const auto run = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(std::min(ba.triangles - pa.triangle, bb.triangles - pb.triangle), most - n));
        for (std::uint32_t done = 0; done < run;) {
            const std::uint32_t m = std::min(kChunk, run - done);
            if (!same_run(ba, pa.triangle + done, bb, pb.triangle + done, m)) {
                for (std::uint32_t k = 0; k < m; ++k)
                    if (!same_triangle(ba, pa.triangle + done + k, bb, pb.triangle + done + k)) return n + done + k;
            }
            done += m;
        }
        n += run;
        pa.triangle += run;
        pb.triangle += run;
        if (pa.triangle == ba.triangles) pa = {pa.batch + 1, 0};
        if (pb.triangle == bb.triangles) pb = {pb.batch + 1, 0};
    }
    return n;
}

// The same backwards: how many triangles two runs ending at `pa` and `pb` end with in common.
std::uint64_t common_end(const PaintBatches& a, Place pa, const PaintBatches& b, Place pb, std::uint64_t most) {
    std::uint64_t n = 0;
    while (n < most) {
        while (pa.triangle == 0 && pa.batch > 0) pa = {pa.batch - 1, a.batches[pa.batch - 1].triangles};
        while (pb.triangle == 0 && pb.batch > 0) pb = {pb.batch - 1, b.batches[pb.batch - 1].triangles};
        if (pa.triangle == 0 || pb.triangle == 0) return n;
        const PaintBatch& ba = a.batches[pa.batch];
        const PaintBatch& bb = b.batches[pb.batch];
        if (!same_state(ba, bb)) return n;
        const auto run = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::min(pa.triangle, pb.triangle), most - n));
        for (std::uint32_t done = 0; done < run;) {
            const std::uint32_t m = std::min(kChunk, run - done);
            if (!same_run(ba, pa.triangle - done - m, bb, pb.triangle - done - m, m)) {
                for (std::uint32_t k = 1; k <= m; ++k)
                    if (!same_triangle(ba, pa.triangle - done - k, bb, pb.triangle - done - k)) return n + done + k - 1;
            }
            done += m;
        }
        n += run;
        pa.triangle -= run;
        pb.triangle -= run;
    }
    return n;
}

// The place `count` triangles after `p`; past the last batch, the end.
Place advance(const PaintBatches& f, Place p, std::uint64_t count) {
    while (p.batch < f.batches.size()) {
        const std::uint32_t left = f.batches[p.batch].triangles - p.triangle;
        if (count < left) return {p.batch, p.triangle + static_cast<std::uint32_t>(count)};
        count -= left;
        p = {p.batch + 1, 0};
    }
    return p;
}

// The place `count` triangles before `p`.
Place retreat(const PaintBatches& f, Place p, std::uint64_t count) {
    for (;;) {
        if (count <= p.triangle) return {p.batch, p.triangle - static_cast<std::uint32_t>(count)};
        count -= p.triangle;
        if (p.batch == 0) return {0, 0};
        p = {p.batch - 1, f.batches[p.batch - 1].triangles};
    }
}

std::uint64_t triangle_count(const PaintBatches& frame) {
    std::uint64_t n = 0;
    for (const PaintBatch& b : frame.batches) n += b.triangles;
    return n;
}

// The pixels `count` triangles of a batch from `t` can touch: the box around the vertices they
// use, widened by a pixel for the rasteriser's rounding, under the batch's scissor. The
// projection maps the display rectangle onto the framebuffer, rows from the bottom.
PixelRect footprint(const PaintGeometry& g, const PaintBatch& b, std::uint32_t t, std::uint32_t count) {
    if (count == 0) return {};
    const auto [lo, hi] = vertex_span(b, t, count);
    float x0 = b.vertices[lo].pos.x, x1 = x0, y0 = b.vertices[lo].pos.y, y1 = y0;
    bool finite = true;
    for (std::size_t k = lo; k <= hi; ++k) {
        const ImVec2 p = b.vertices[k].pos;
        finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    // A point that is not a number may land anywhere under the scissor.
    if (!finite) return b.scissor;
    const float kx = static_cast<float>(g.width) / g.display_size.x;
    const float ky = static_cast<float>(g.height) / g.display_size.y;
    const auto whole = [](float v) { return static_cast<int>(std::clamp(v, -1.0e9f, 1.0e9f)); };
    PixelRect r;
    r.x0 = whole(std::floor((x0 - g.display_pos.x) * kx)) - 1;
    r.x1 = whole(std::ceil((x1 - g.display_pos.x) * kx)) + 1;
    r.y0 = whole(std::floor(static_cast<float>(g.height) - (y1 - g.display_pos.y) * ky)) - 1;
    r.y1 = whole(std::ceil(static_cast<float>(g.height) - (y0 - g.display_pos.y) * ky)) + 1;
    return r.cut_to(b.scissor);
}

// A triangle's vertices, hashed: equal triangles hash the same.
std::uint64_t triangle_hash(const PaintBatch& b, std::uint32_t t) {
    static_assert(sizeof(ImDrawVert) == 20);
    const ImDrawIdx* idx = b.indices + 3 * std::size_t(t);
    const auto vertex = [&](int k) {
        std::uint64_t pos, uv;
        std::uint32_t col;
        const auto* v = reinterpret_cast<const unsigned char*>(&b.vertices[idx[k]]);
        std::memcpy(&pos, v, 8);
        std::memcpy(&uv, v + 8, 8);
        std::memcpy(&col, v + 16, 4);
        return pos * 0x9E3779B97F4A7C15ull + uv * 0xC2B2AE3D27D4EB4Full + col * 0x165667B19E3779F9ull;
    };
    std::uint64_t h = vertex(0) * 0xFF51AFD7ED558CCDull ^ vertex(1) * 0xC4CEB9FE1A85EC53ull ^ vertex(2);
    h ^= h >> 33;
    return h * 0xFF51AFD7ED558CCDull ^ (h >> 29);
}

using Pairs = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

// The longest chain of pairs, given in the order of their firsts, whose seconds rise too
// (patience sorting).
Pairs rising_chain(const Pairs& pairs) {
    if (pairs.empty()) return {};
    std::vector<std::size_t> tails, before(pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), pairs[k].second,
                                         [&](std::size_t t, std::uint32_t v) { return pairs[t].second < v; });
        before[k] = at == tails.begin() ? pairs.size() : *(at - 1);
        if (at == tails.end()) tails.push_back(k);
        else *at = k;
    }
    Pairs chain;
    for (std::size_t k = tails.back(); k != pairs.size(); k = before[k]) chain.push_back(pairs[k]);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Where two runs of triangles differ: the runs of each left between the triangles they share,
// in order. What both begin and end with is shared; between, the triangles found once in each
// run (by hash, then byte for byte) that keep their order anchor the rest, which is compared the
// same way, `depth` times at most; a gap without anchors differs whole.
struct Edit {
    std::uint32_t a0, a1, b0, b1;  // triangles of the old run and of the new one
};

struct Diff {
    const PaintBatch& a;
    const PaintBatch& b;
    std::uint32_t a_base, b_base;  // the first triangle hashed of each
    std::vector<std::uint64_t> ha, hb;
    std::vector<Edit>& out;
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t a = 0, b = 0;
        std::uint32_t in_a = 0, in_b = 0;
        bool used = false;
    };
    std::vector<Slot> table;

    bool same(std::uint32_t i, std::uint32_t j) const {
        return ha[i - a_base] == hb[j - b_base] && same_triangle(a, i, b, j);
    }

    void run(std::uint32_t a0, std::uint32_t a1, std::uint32_t b0, std::uint32_t b1, int depth) {
        while (a0 < a1 && b0 < b1 && same(a0, b0)) ++a0, ++b0;
        while (a0 < a1 && b0 < b1 && same(a1 - 1, b1 - 1)) --a1, --b1;
        if (a0 == a1 && b0 == b1) return;
        if (a0 == a1 || b0 == b1 || depth == 0) {
            out.push_back({a0, a1, b0, b1});
            return;
        }
        // A hash seen once in each run is an anchor, found through a table of the hashes.
        const std::size_t count = std::size_t(a1 - a0) + (b1 - b0);
        std::size_t size = 16;
        while (size < 2 * count) size *= 2;
        table.assign(size, Slot{});
        const auto slot = [&](std::uint64_t h) -> Slot& {
            std::size_t at = static_cast<std::size_t>(h) & (size - 1);
            while (table[at].used && table[at].hash != h) at = (at + 1) & (size - 1);
            return table[at];
        };
        for (std::uint32_t i = a0; i < a1; ++i) {
            Slot& t = slot(ha[i - a_base]);
            t.used = true;
            t.hash = ha[i - a_base];
            ++t.in_a;
            t.a = i;
        }
        for (std::uint32_t j = b0; j < b1; ++j) {
            Slot& t = slot(hb[j - b_base]);
            t.used = true;
            t.hash = hb[j - b_base];
            ++t.in_b;
            t.b = j;
        }
        Pairs anchors;  // (old, new), in old's order
        for (std::uint32_t i = a0; i < a1; ++i) {
            const Slot& t = slot(ha[i - a_base]);
            if (t.in_a == 1 && t.in_b == 1) anchors.emplace_back(i, t.b);
        }
        if (anchors.empty()) {
            out.push_back({a0, a1, b0, b1});
            return;
        }
        std::uint32_t from_a = a0, from_b = b0;
        for (const auto& [i, j] : rising_chain(anchors)) {
            if (!same_triangle(a, i, b, j)) continue;  // hashes alike, bytes not: no anchor
            run(from_a, i, from_b, j, depth - 1);
            from_a = i + 1;
            from_b = j + 1;
        }
        run(from_a, a1, from_b, b1, depth - 1);
    }
};

void edits_between(const PaintBatch& a, std::uint32_t a0, std::uint32_t a1, const PaintBatch& b, std::uint32_t b0,
                   std::uint32_t b1, std::vector<Edit>& out) {
    Diff d{a, b, a0, b0, std::vector<std::uint64_t>(a1 - a0), std::vector<std::uint64_t>(b1 - b0), out, {}};
    for (std::uint32_t i = a0; i < a1; ++i) d.ha[i - a0] = triangle_hash(a, i);
    for (std::uint32_t j = b0; j < b1; ++j) d.hb[j - b0] = triangle_hash(b, j);
    d.run(a0, a1, b0, b1, kDiffDepth);
}

std::uintptr_t texture_of(const ImTextureRef& ref) {
    return ref._TexData ? reinterpret_cast<std::uintptr_t>(ref._TexData) : reinterpret_cast<std::uintptr_t>(ref._TexID);
}

bool overlap(const PixelRect& a, const PixelRect& b) { return !a.cut_to(b).empty(); }

// Adds a rectangle to the damage, kept to at most kMostRects that do not overlap: overlapping
// ones are joined, and past the count the two whose join grows least.
void add_rect(std::vector<PixelRect>& rects, const PixelRect& r) {
    if (r.empty()) return;
    for (const PixelRect& held : rects)
        if (held.holds(r)) return;
    rects.push_back(r);
    for (;;) {
        bool joined = false;
        for (std::size_t i = 0; i < rects.size() && !joined; ++i)
            for (std::size_t j = i + 1; j < rects.size() && !joined; ++j)
                if (overlap(rects[i], rects[j])) {
                    rects[i] = rects[i].joined(rects[j]);
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    joined = true;
                }
        if (joined) continue;
        if (rects.size() <= kMostRects) return;
        std::size_t bi = 0, bj = 1;
        std::int64_t least = -1;
        for (std::size_t i = 0; i < rects.size(); ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const std::int64_t growth = rects[i].joined(rects[j]).area() - rects[i].area() - rects[j].area();
                if (least < 0 || growth < least) least = growth, bi = i, bj = j;
            }
        rects[bi] = rects[bi].joined(rects[bj]);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(bj));
    }
}

// A batch's triangles from `first` to `last` (not included).
struct Segment {
    std::size_t batch = 0;
    std::uint32_t first = 0, last = 0;
};

// The segments of one draw list: [begin, end) of its frame's.
struct ListRun {
    std::uintptr_t id = 0;
    std::size_t begin = 0, end = 0;
};

// The triangles from `from` to `to` (not included), batch by batch, and the runs of those
// batches that one draw list holds.
void segments_between(const PaintBatches& f, Place from, Place to, std::vector<Segment>& segments,
                      std::vector<ListRun>& runs) {
    for (std::size_t i = from.batch; i < f.batches.size() && i <= to.batch; ++i) {
        const std::uint32_t first = i == from.batch ? from.triangle : 0;
        const std::uint32_t last = i == to.batch ? to.triangle : f.batches[i].triangles;
        if (last <= first) continue;
        const std::uint32_t list = f.batches[i].list;
        if (segments.empty() || f.batches[segments.back().batch].list != list)
            runs.push_back({f.lists[list].id, segments.size(), segments.size()});
        segments.push_back({i, first, last});
        runs.back().end = segments.size();
    }
}

// Draw lists that appear once in each frame's runs, as (old run, new run) in the old order.
Pairs same_lists(const std::vector<ListRun>& old_runs, const std::vector<ListRun>& new_runs) {
    const auto sorted = [](const std::vector<ListRun>& runs) {
        std::vector<std::pair<std::uintptr_t, std::uint32_t>> ids;
        for (std::size_t k = 0; k < runs.size(); ++k) ids.emplace_back(runs[k].id, static_cast<std::uint32_t>(k));
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const auto old_ids = sorted(old_runs), new_ids = sorted(new_runs);
    const auto once = [](const std::vector<std::pair<std::uintptr_t, std::uint32_t>>& ids, std::uintptr_t id)
        -> std::optional<std::uint32_t> {
        const auto [lo, hi] = std::equal_range(ids.begin(), ids.end(), std::pair<std::uintptr_t, std::uint32_t>{id, 0},
                                               [](const auto& x, const auto& y) { return x.first < y.first; });
        if (hi - lo != 1) return std::nullopt;
        return lo->second;
    };
    Pairs pairs;
    for (std::size_t k = 0; k < old_runs.size(); ++k) {
        const std::optional<std::uint32_t> in_old = once(old_ids, old_runs[k].id);
        const std::optional<std::uint32_t> in_new = once(new_ids, old_runs[k].id);
        if (in_old && in_new) pairs.emplace_back(static_cast<std::uint32_t>(k), *in_new);
    }
    return pairs;
}

// The damage of the triangles between the runs two frames begin and end with. Past `most`
// triangles changed it gives up: the frame is painted whole.
struct Changes {
    const PaintBatches& old;
    const PaintBatches& now;
    std::uint64_t most;
    std::vector<PixelRect> rects;
    // Triangles changed: in pairs of batches compared, and in batches of each frame with none
    // to pair with (the larger of those two counts).
    std::uint64_t paired = 0, old_alone = 0, new_alone = 0;
    std::vector<Segment> old_segments, new_segments;
    std::vector<ListRun> old_runs, new_runs;
    std::vector<Edit> edits;

    bool within_most() const { return paired + std::max(old_alone, new_alone) < most; }

    bool between(Place oa, Place ob, Place na, Place nb) {
        segments_between(old, oa, ob, old_segments, old_runs);
        segments_between(now, na, nb, new_segments, new_runs);
        // Batches that pair up are compared whatever lists hold them.
        if (same_states(0, old_segments.size(), 0, new_segments.size()))
            return compare_each(0, 0, old_segments.size());
        // Else the lists pair up, by the draw list each was read from; those between the pairs
        // are new or gone.
        Pairs chain = rising_chain(same_lists(old_runs, new_runs));
        chain.emplace_back(static_cast<std::uint32_t>(old_runs.size()), static_cast<std::uint32_t>(new_runs.size()));
        std::size_t i = 0, j = 0;
        for (const auto& [ci, cj] : chain) {
            for (; i < ci; ++i)
                if (!alone(old, old_segments, old_runs[i], old_alone)) return false;
            for (; j < cj; ++j)
                if (!alone(now, new_segments, new_runs[j], new_alone)) return false;
            if (ci == old_runs.size()) break;
            const ListRun &a = old_runs[ci], &b = new_runs[cj];
            if (same_states(a.begin, a.end, b.begin, b.end)) {
                if (!compare_each(a.begin, b.begin, a.end - a.begin)) return false;
            } else if (!alone(old, old_segments, a, old_alone) || !alone(now, new_segments, b, new_alone)) {
                return false;
            }
            i = ci + 1;
            j = cj + 1;
        }
        return true;
    }

    bool same_states(std::size_t a0, std::size_t a1, std::size_t b0, std::size_t b1) const {
        if (a1 - a0 != b1 - b0) return false;
        for (std::size_t k = 0; k < a1 - a0; ++k)
            if (!same_state(old.batches[old_segments[a0 + k].batch], now.batches[new_segments[b0 + k].batch]))
                return false;
        return true;
    }

    // A run of a frame's triangles with none to pair with: damage wherever they reach.
    bool alone(const PaintBatches& f, const std::vector<Segment>& segments, const ListRun& run, std::uint64_t& count) {
        for (std::size_t k = run.begin; k < run.end; ++k) {
            const Segment& s = segments[k];
            count += s.last - s.first;
            if (!within_most()) return false;
            add_rect(rects, footprint(f.geometry, f.batches[s.batch], s.first, s.last - s.first));
        }
        return true;
    }

    bool compare_each(std::size_t a, std::size_t b, std::size_t count) {
        for (std::size_t k = 0; k < count; ++k)
            if (!compare(old_segments[a + k], new_segments[b + k])) return false;
        return true;
    }

    // Two segments under the same state: where they differ.
    bool compare(const Segment& sa, const Segment& sb) {
        const Place from_a{sa.batch, sa.first}, from_b{sb.batch, sb.first};
        const Place to_a{sa.batch, sa.last}, to_b{sb.batch, sb.last};
        const std::uint64_t len_a = sa.last - sa.first, len_b = sb.last - sb.first;
        const std::uint64_t s = common_start(old, from_a, now, from_b, std::min(len_a, len_b));
        const std::uint64_t e = common_end(old, to_a, now, to_b, std::min(len_a, len_b) - s);
        const auto a0 = static_cast<std::uint32_t>(sa.first + s), a1 = static_cast<std::uint32_t>(sa.last - e);
        const auto b0 = static_cast<std::uint32_t>(sb.first + s), b1 = static_cast<std::uint32_t>(sb.last - e);
        paired += std::max(a1 - a0, b1 - b0);
        if (!within_most()) return false;
        const PaintBatch &ba = old.batches[sa.batch], &bb = now.batches[sb.batch];
        const PaintGeometry& g = now.geometry;
        edits.clear();
        if (std::size_t(a1 - a0) + (b1 - b0) <= kMostDiffed) {
            edits_between(ba, a0, a1, bb, b0, b1, edits);
            for (const Edit& ed : edits)
                add_rect(rects, footprint(g, ba, ed.a0, ed.a1 - ed.a0).joined(footprint(g, bb, ed.b0, ed.b1 - ed.b0)));
        } else {
            add_rect(rects, footprint(g, ba, a0, a1 - a0).joined(footprint(g, bb, b0, b1 - b0)));
        }
        return true;
    }
};

// The framebuffer rectangle in points, widened by two pixels: a triangle whose box misses it
// touches none of its pixels.
ImVec4 points_of(const PaintGeometry& g, const PixelRect& r) {
    const float kx = static_cast<float>(g.width) / g.display_size.x;
    const float ky = static_cast<float>(g.height) / g.display_size.y;
    const float h = static_cast<float>(g.height);
    return {static_cast<float>(r.x0 - 2) / kx + g.display_pos.x, (h - static_cast<float>(r.y1 + 2)) / ky + g.display_pos.y,
            static_cast<float>(r.x1 + 2) / kx + g.display_pos.x, (h - static_cast<float>(r.y0 - 2)) / ky + g.display_pos.y};
}

}  // namespace

PixelRect PixelRect::cut_to(const PixelRect& other) const {
    const PixelRect r{std::max(x0, other.x0), std::max(y0, other.y0), std::min(x1, other.x1), std::min(y1, other.y1)};
    return r.empty() ? PixelRect{} : r;
}

PixelRect PixelRect::joined(const PixelRect& other) const {
    if (other.empty()) return *this;
    if (empty()) return other;
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1), std::max(y1, other.y1)};
}

bool PixelRect::holds(const PixelRect& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }

std::int64_t Damage::area() const {
    std::int64_t a = 0;
    for (const PixelRect& r : rects) a += r.area();
    return a;
}

PaintGeometry paint_geometry(const ImDrawData& data) {
    PaintGeometry g;
    g.display_pos = data.DisplayPos;
    g.display_size = data.DisplaySize;
    g.scale = data.FramebufferScale;
    g.width = static_cast<int>(data.DisplaySize.x * data.FramebufferScale.x);
    g.height = static_cast<int>(data.DisplaySize.y * data.FramebufferScale.y);
    return g;
}

PixelRect backend_scissor(const PaintGeometry& g, const ImVec4& clip) {
    // The back end's own arithmetic (imgui_impl_opengl3.cpp), float for float.
    const ImVec2 clip_min((clip.x - g.display_pos.x) * g.scale.x, (clip.y - g.display_pos.y) * g.scale.y);
    const ImVec2 clip_max((clip.z - g.display_pos.x) * g.scale.x, (clip.w - g.display_pos.y) * g.scale.y);
    if (clip_max.x <= clip_min.x || clip_max.y <= clip_min.y) return {};
    const int x = static_cast<int>(clip_min.x);
    const int y = static_cast<int>(static_cast<float>(g.height) - clip_max.y);
    const int w = static_cast<int>(clip_max.x - clip_min.x);
    const int h = static_cast<int>(clip_max.y - clip_min.y);
    const PixelRect r{x, y, x + w, y + h};
    return r.empty() ? PixelRect{} : r;
}

std::optional<ImVec4> clip_for_scissor(const PaintGeometry& g, const PixelRect& s) {
    if (s.empty() || !(g.scale.x > 0.0f) || !(g.scale.y > 0.0f)) return std::nullopt;
    // Each edge a quarter to a half pixel past its pixel's start, where the back end's
    // truncations land on it.
    const float height = static_cast<float>(g.height);
    ImVec4 clip;
    clip.x = (static_cast<float>(s.x0) + 0.5f) / g.scale.x + g.display_pos.x;
    clip.z = (static_cast<float>(s.x1) + 0.75f) / g.scale.x + g.display_pos.x;
    clip.w = (height - static_cast<float>(s.y0) - 0.5f) / g.scale.y + g.display_pos.y;
    clip.y = (height - static_cast<float>(s.y1) - 0.75f) / g.scale.y + g.display_pos.y;
    if (backend_scissor(g, clip) != s) return std::nullopt;
    return clip;
}

void paint_batches(const ImDrawData& data, PaintBatches& out) {
    out.geometry = paint_geometry(data);
    out.lists.clear();
    out.batches.clear();
    out.has_callback = false;
    out.opaque.reset();
    for (const ImDrawList* list : data.CmdLists) {
        if (!list) continue;
        if (!out.opaque && list->_Data && list->_Data->FontAtlas)
            out.opaque = OpaqueTexel{texture_of(list->_Data->FontAtlas->TexRef), list->_Data->TexUvWhitePixel};
        const auto index = static_cast<std::uint32_t>(out.lists.size());
        out.lists.push_back({reinterpret_cast<std::uintptr_t>(list), list->VtxBuffer.Data,
                             static_cast<std::size_t>(list->VtxBuffer.Size), list->IdxBuffer.Data,
                             static_cast<std::size_t>(list->IdxBuffer.Size)});
        for (const ImDrawCmd& c : list->CmdBuffer) {
            if (c.UserCallback != nullptr) {
                out.has_callback = true;
                continue;
            }
            const std::uint32_t triangles = c.ElemCount / 3;
            if (triangles == 0) continue;
            const PixelRect scissor = backend_scissor(out.geometry, c.ClipRect);
            if (scissor.empty()) continue;
            out.batches.push_back({list->VtxBuffer.Data + c.VtxOffset, list->IdxBuffer.Data + c.IdxOffset, triangles, index,
                                   scissor, texture_of(c.TexRef), &c});
        }
    }
}

void PaintedLists::keep(const PaintBatches& frame) {
    std::size_t vertex_count = 0, index_count = 0;
    for (const PaintList& l : frame.lists) {
        vertex_count += l.vertex_count;
        index_count += l.index_count;
    }
    vertices_.resize(vertex_count);
    indices_.resize(index_count);
    frame_.geometry = frame.geometry;
    frame_.has_callback = frame.has_callback;
    frame_.lists.clear();
    std::size_t v = 0, i = 0;
    for (const PaintList& l : frame.lists) {
        if (l.vertex_count) std::memcpy(vertices_.data() + v, l.vertices, l.vertex_count * sizeof(ImDrawVert));
        if (l.index_count) std::memcpy(indices_.data() + i, l.indices, l.index_count * sizeof(ImDrawIdx));
        frame_.lists.push_back({l.id, vertices_.data() + v, l.vertex_count, indices_.data() + i, l.index_count});
        v += l.vertex_count;
        i += l.index_count;
    }
    frame_.batches = frame.batches;
    for (PaintBatch& b : frame_.batches) {
        const PaintList& from = frame.lists[b.list];
        const PaintList& to = frame_.lists[b.list];
        b.vertices = to.vertices + (b.vertices - from.vertices);
        b.indices = to.indices + (b.indices - from.indices);
        b.command = nullptr;
    }
    kept_ = true;
}

Damage frame_damage(const PaintedLists& before, const PaintBatches& now, double whole_share) {
    const PaintGeometry& g = now.geometry;
    const PixelRect screen{0, 0, g.width, g.height};
    const Damage whole{Repaint::Whole, {screen}};
    if (!before.kept() || before.frame().geometry != g || before.frame().has_callback || now.has_callback ||
        screen.empty())
        return whole;
    const PaintBatches& old = before.frame();
    const std::uint64_t old_count = triangle_count(old), new_count = triangle_count(now);
    const Place old_end{old.batches.size(), 0}, new_end{now.batches.size(), 0};
    // The runs both frames begin and end with; between them, each pair of batches with the
    // same state is compared the same way, in pairs of lists where the batches don't pair up,
    // and the rest is changed.
    const std::uint64_t start = common_start(old, {}, now, {}, std::min(old_count, new_count));
    const std::uint64_t end =
        common_end(old, retreat(old, old_end, 0), now, retreat(now, new_end, 0), std::min(old_count, new_count) - start);
    // Past this many changed triangles the frame is painted whole: the part would be most of it.
    const auto most_changed = static_cast<std::uint64_t>(whole_share * static_cast<double>(new_count));
    std::vector<PixelRect> rects;
    if (start + end != old_count || start + end != new_count) {
        Changes changes{old, now, most_changed};
        if (!changes.between(advance(old, {}, start), retreat(old, old_end, end), advance(now, {}, start),
                             retreat(now, new_end, end)))
            return whole;
        rects = std::move(changes.rects);
    }
    for (PixelRect& r : rects) r = r.cut_to(screen);
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const PixelRect& r) { return r.empty(); }), rects.end());
    Damage d{Repaint::Part, std::move(rects)};
    if (d.rects.empty()) return {Repaint::Nothing, {}};
    if (static_cast<double>(d.area()) >= whole_share * static_cast<double>(screen.area())) return whole;
    return d;
}

bool DamagePart::cut(const ImDrawData& data, const PaintBatches& frame, const std::vector<PixelRect>& rects) {
    std::size_t used = 0;
    data_ = ImDrawData();
    data_.Valid = true;
    data_.DisplayPos = data.DisplayPos;
    data_.DisplaySize = data.DisplaySize;
    data_.FramebufferScale = data.FramebufferScale;
    data_.Textures = data.Textures;
    data_.OwnerViewport = data.OwnerViewport;
    // The opaque fills over each rectangle large enough to hide much; a triangle under one is
    // left out when its box keeps a pixel clear of the fill's edges.
    occluders_.resize(rects.size());
    for (std::size_t k = 0; k < rects.size(); ++k) {
        occluders_[k].clear();
        if (frame.opaque && rects[k].x1 - rects[k].x0 >= kLeastOccluder && rects[k].y1 - rects[k].y0 >= kLeastOccluder)
            occluders_[k] = find_occluders(frame, *frame.opaque, points_of(frame.geometry, rects[k]),
                                           static_cast<float>(kLeastOccluder) / frame.geometry.scale.x);
    }
    const float margin = 1.0f / std::min(frame.geometry.scale.x, frame.geometry.scale.y);
    for (std::size_t bi = 0; bi < frame.batches.size(); ++bi) {
        const PaintBatch& b = frame.batches[bi];
        for (std::size_t k = 0; k < rects.size(); ++k) {
            const PixelRect& rect = rects[k];
            const PixelRect scissor = b.scissor.cut_to(rect);
            if (scissor.empty()) continue;
            if (used == lists_.size()) lists_.push_back(std::make_unique<ImDrawList>(nullptr));
            ImDrawList& list = *lists_[used];
            list.CmdBuffer.resize(0);
            list.VtxBuffer.resize(0);
            list.IdxBuffer.resize(static_cast<int>(b.triangles) * 3);
            const ImVec4 reach = points_of(frame.geometry, scissor);
            covers_after(occluders_[k], bi, reach, margin, covers_);
            ImDrawIdx* out = list.IdxBuffer.Data;
            ImDrawIdx lo = std::numeric_limits<ImDrawIdx>::max(), hi = 0;
            for (std::uint32_t t = 0; t < b.triangles; ++t) {
                const ImDrawIdx* idx = b.indices + 3 * std::size_t(t);
                const ImVec2 p = b.vertices[idx[0]].pos, q = b.vertices[idx[1]].pos, r = b.vertices[idx[2]].pos;
                const float x0 = std::min({p.x, q.x, r.x}), x1 = std::max({p.x, q.x, r.x});
                const float y0 = std::min({p.y, q.y, r.y}), y1 = std::max({p.y, q.y, r.y});
                // Left out only when its box lies outside or under a later opaque fill; a point
                // not a number keeps it.
                if (x1 < reach.x || x0 > reach.z || y1 < reach.y || y0 > reach.w) {
                    const bool finite = std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(q.x) &&
                                        std::isfinite(q.y) && std::isfinite(r.x) && std::isfinite(r.y);
                    if (finite) continue;
                }
                if (!covers_.empty() && inside_any(covers_, p, q, r)) continue;
                for (int c = 0; c < 3; ++c) {
                    lo = std::min(lo, idx[c]);
                    hi = std::max(hi, idx[c]);
                    *out++ = idx[c];
                }
            }
            const auto kept = static_cast<int>(out - list.IdxBuffer.Data);
            if (kept == 0) continue;
            const std::optional<ImVec4> clip = clip_for_scissor(frame.geometry, scissor);
            if (!clip) return false;
            list.IdxBuffer.resize(kept);
            for (ImDrawIdx& i : list.IdxBuffer) i = static_cast<ImDrawIdx>(i - lo);
            list.VtxBuffer.resize(hi - lo + 1);
            std::memcpy(list.VtxBuffer.Data, b.vertices + lo, sizeof(ImDrawVert) * (std::size_t(hi - lo) + 1));
            ImDrawCmd cmd;
            cmd.ClipRect = *clip;
            cmd.TexRef = b.command->TexRef;
            cmd.ElemCount = static_cast<unsigned>(kept);
            list.CmdBuffer.push_back(cmd);
            data_.CmdLists.push_back(&list);
            data_.TotalVtxCount += list.VtxBuffer.Size;
            data_.TotalIdxCount += list.IdxBuffer.Size;
            ++used;
        }
    }
    data_.CmdListsCount = data_.CmdLists.Size;
    return true;
}

}  // namespace tavrik
