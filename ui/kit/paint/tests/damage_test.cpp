// What a frame changes from the one before: the damage rectangles, and the part of a frame cut
// to them.
#include "ui/kit/paint/damage.h"
#include "ui/kit/paint/shapes.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace tavrik {
namespace {

const auto kFont = reinterpret_cast<ImTextureID>(1);
const auto kPicture = reinterpret_cast<ImTextureID>(2);

struct Quad {
    float x0, y0, x1, y1;
    ImU32 color = 0xFFFFFFFF;
    ImVec2 uv0{0, 0}, uv1{0, 0};
};

// The atlas's white pixel in these frames, where the lists are given it.
const ImVec2 kWhite{0.5f, 0.25f};
const OpaqueTexel kOpaque{reinterpret_cast<std::uintptr_t>(kFont), kWhite};

// A convex fill written as ImGui and the kit write one: a fan from its first point.
struct Fan {
    std::vector<ImVec2> points;
    ImU32 color = 0xFF202020;
    ImVec2 uv = kWhite;
};

struct Command {
    ImVec4 clip{0, 0, 100, 80};
    std::vector<Quad> quads;
    ImTextureID texture = kFont;
    std::vector<Fan> fans;  // painted after the quads
};

// A draw list's commands. The frames built from one pool keep each id's list from frame to
// frame, as ImGui keeps a window's.
struct List {
    int id = 0;
    std::vector<Command> commands;
};
using ListPool = std::map<int, std::unique_ptr<ImDrawList>>;

std::vector<List> numbered(const std::vector<std::vector<Command>>& lists) {
    std::vector<List> out;
    for (const std::vector<Command>& commands : lists) out.push_back({static_cast<int>(out.size()), commands});
    return out;
}

// A frame of draw lists, each a run of commands, on a display of `size` points.
class TestFrame {
public:
    explicit TestFrame(const std::vector<std::vector<Command>>& lists, ImVec2 size = {100, 80}, float scale = 1.0f)
        : TestFrame(own_pool_, numbered(lists), size, scale) {}
    TestFrame(ListPool& pool, const std::vector<List>& lists, ImVec2 size = {100, 80}, float scale = 1.0f,
              std::optional<OpaqueTexel> opaque = std::nullopt) {
        data_.Valid = true;
        data_.DisplaySize = size;
        data_.FramebufferScale = ImVec2(scale, scale);
        for (const auto& [id, commands] : lists) {
            std::unique_ptr<ImDrawList>& list = pool[id];
            if (!list) list = std::make_unique<ImDrawList>(nullptr);
            list->CmdBuffer.resize(0);
            list->VtxBuffer.resize(0);
            list->IdxBuffer.resize(0);
            for (const Command& c : commands) {
                ImDrawCmd cmd;
                cmd.ClipRect = c.clip;
                cmd.TexRef = ImTextureRef(c.texture);
                cmd.IdxOffset = static_cast<unsigned>(list->IdxBuffer.Size);
                for (const Quad& q : c.quads) {
                    const auto base = static_cast<ImDrawIdx>(list->VtxBuffer.Size);
                    list->VtxBuffer.push_back({{q.x0, q.y0}, q.uv0, q.color});
                    list->VtxBuffer.push_back({{q.x1, q.y0}, {q.uv1.x, q.uv0.y}, q.color});
                    list->VtxBuffer.push_back({{q.x1, q.y1}, q.uv1, q.color});
                    list->VtxBuffer.push_back({{q.x0, q.y1}, {q.uv0.x, q.uv1.y}, q.color});
                    for (const int k : {0, 1, 2, 0, 2, 3}) list->IdxBuffer.push_back(static_cast<ImDrawIdx>(base + k));
                }
                for (const Fan& f : c.fans) {
                    const auto base = static_cast<ImDrawIdx>(list->VtxBuffer.Size);
                    for (const ImVec2& p : f.points) list->VtxBuffer.push_back({p, f.uv, f.color});
                    for (std::size_t k = 2; k < f.points.size(); ++k)
                        for (const std::size_t v : {std::size_t(0), k - 1, k})
                            list->IdxBuffer.push_back(static_cast<ImDrawIdx>(base + v));
                }
                cmd.ElemCount = static_cast<unsigned>(list->IdxBuffer.Size) - cmd.IdxOffset;
                list->CmdBuffer.push_back(cmd);
            }
            data_.CmdLists.push_back(list.get());
            lists_.push_back(list.get());
        }
        data_.CmdListsCount = data_.CmdLists.Size;
        paint_batches(data_, batches_);
        // The lists here have no shared data to name the atlas's white pixel.
        batches_.opaque = opaque;
    }
    TestFrame(const TestFrame&) = delete;

    ImDrawData& data() { return data_; }
    const PaintBatches& batches() const { return batches_; }
    ImDrawList& list(int i) { return *lists_[static_cast<std::size_t>(i)]; }

private:
    ListPool own_pool_;
    std::vector<ImDrawList*> lists_;
    ImDrawData data_;
    PaintBatches batches_;
};

std::string describe(const Damage& d) {
    std::string s = d.repaint == Repaint::Nothing ? "nothing" : d.repaint == Repaint::Part ? "part" : "whole";
    for (const PixelRect& r : d.rects)
        s += " [" + std::to_string(r.x0) + "," + std::to_string(r.y0) + " " + std::to_string(r.x1) + "," +
             std::to_string(r.y1) + ")";
    return s;
}

// What painting leaves on each pixel: the triangles painted there since it was cleared, in
// order, each named by its vertices and texture. A triangle reaches at most the pixels whose
// centres lie in its box under its scissor; the model takes it to reach all of them. With an
// opaque texel, a triangle sampling only it at full alpha leaves only itself on the pixels whose
// centres it holds.
struct Picture {
    std::vector<std::vector<int>> pixels;  // bottom row first
};

class Painter {
public:
    explicit Painter(std::optional<OpaqueTexel> opaque = std::nullopt) : opaque_(opaque) {}

    Picture blank(const PaintGeometry& g) const {
        return {std::vector<std::vector<int>>(static_cast<std::size_t>(g.width * g.height))};
    }

    void paint(Picture& picture, const PaintBatches& f) {
        const PaintGeometry& g = f.geometry;
        const float kx = static_cast<float>(g.width) / g.display_size.x;
        const float ky = static_cast<float>(g.height) / g.display_size.y;
        for (const PaintBatch& b : f.batches) {
            for (std::uint32_t t = 0; t < b.triangles; ++t) {
                std::string key(reinterpret_cast<const char*>(&b.texture), sizeof(b.texture));
                float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
                for (int k = 0; k < 3; ++k) {
                    const ImDrawVert& v = b.vertices[b.indices[3 * t + k]];
                    x0 = std::min(x0, v.pos.x), x1 = std::max(x1, v.pos.x);
                    y0 = std::min(y0, v.pos.y), y1 = std::max(y1, v.pos.y);
                    key.append(reinterpret_cast<const char*>(&v), sizeof(v));
                }
                const int name = names_.emplace(std::move(key), static_cast<int>(names_.size())).first->second;
                bool opaque = opaque_ && b.texture == opaque_->texture;
                ImVec2 corner[3];
                for (int k = 0; k < 3; ++k) {
                    const ImDrawVert& v = b.vertices[b.indices[3 * t + k]];
                    corner[k] = v.pos;
                    opaque = opaque && (v.col >> IM_COL32_A_SHIFT) == 0xFF && v.uv.x == opaque_->uv.x && v.uv.y == opaque_->uv.y;
                }
                const auto holds_centre = [&](int px, int py) {
                    const ImVec2 c((static_cast<float>(px) + 0.5f) / kx, (static_cast<float>(g.height - py) - 0.5f) / ky);
                    const auto side = [&](ImVec2 a, ImVec2 b2) { return (b2.x - a.x) * (c.y - a.y) - (b2.y - a.y) * (c.x - a.x); };
                    const float s0 = side(corner[0], corner[1]), s1 = side(corner[1], corner[2]), s2 = side(corner[2], corner[0]);
                    return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
                };
                // Column px has its centre at (px + 0.5) / kx points, row py at (height - py - 0.5) / ky.
                const int px0 = std::max(b.scissor.x0, static_cast<int>(std::ceil(x0 * kx - 0.5f)));
                const int px1 = std::min(b.scissor.x1 - 1, static_cast<int>(std::floor(x1 * kx - 0.5f)));
                const int py0 = std::max(b.scissor.y0, static_cast<int>(std::ceil(static_cast<float>(g.height) - y1 * ky - 0.5f)));
                const int py1 = std::min(b.scissor.y1 - 1, static_cast<int>(std::floor(static_cast<float>(g.height) - y0 * ky - 0.5f)));
                for (int py = std::max(py0, 0); py <= std::min(py1, g.height - 1); ++py)
                    for (int px = std::max(px0, 0); px <= std::min(px1, g.width - 1); ++px) {
                        std::vector<int>& painted = picture.pixels[static_cast<std::size_t>(py * g.width + px)];
                        if (opaque && holds_centre(px, py)) painted.clear();
                        painted.push_back(name);
                    }
            }
        }
    }

    Picture painted(const PaintBatches& f) {
        Picture p = blank(f.geometry);
        paint(p, f);
        return p;
    }

private:
    std::optional<OpaqueTexel> opaque_;
    std::unordered_map<std::string, int> names_;
};

void clear(Picture& picture, const PaintGeometry& g, const std::vector<PixelRect>& rects) {
    for (const PixelRect& r : rects)
        for (int py = r.y0; py < r.y1; ++py)
            for (int px = r.x0; px < r.x1; ++px) picture.pixels[static_cast<std::size_t>(py * g.width + px)].clear();
}

// Paints the frame before whole, then the new frame's part over it as the window does, and
// compares that with the new frame painted whole: empty when alike, else the first pixel that
// differs.
std::string painted_part_differs(const PaintedLists& before, TestFrame& now, const Damage& d) {
    if (d.repaint == Repaint::Whole) return {};
    const PaintGeometry& g = now.batches().geometry;
    Painter painter(now.batches().opaque);
    Picture shown = painter.painted(before.frame());
    if (d.repaint == Repaint::Part) {
        DamagePart part;
        if (!part.cut(now.data(), now.batches(), d.rects)) return {};
        PaintBatches cut;
        paint_batches(part.data(), cut);
        clear(shown, g, d.rects);
        painter.paint(shown, cut);
    }
    const Picture whole = painter.painted(now.batches());
    for (std::size_t i = 0; i < whole.pixels.size(); ++i)
        if (shown.pixels[i] != whole.pixels[i])
            return "pixel " + std::to_string(i % static_cast<std::size_t>(g.width)) + "," +
                   std::to_string(i / static_cast<std::size_t>(g.width)) + " differs after " + describe(d);
    return {};
}

// The damage of a frame after another, checked: painting it over the frame before gives the new
// frame painted whole.
Damage damage_between(const std::vector<List>& before, const std::vector<List>& after, ImVec2 size = {100, 80}) {
    ListPool pool;
    PaintedLists painted;
    {
        // The frame before is gone once kept, as ImGui's lists are rebuilt.
        TestFrame old(pool, before, size);
        painted.keep(old.batches());
    }
    TestFrame now(pool, after, size);
    const Damage d = frame_damage(painted, now.batches(), 0.6);
    const std::string differs = painted_part_differs(painted, now, d);
    EXPECT_EQ(differs, "");
    return d;
}

Damage damage_between(const std::vector<std::vector<Command>>& before, const std::vector<std::vector<Command>>& after) {
    return damage_between(numbered(before), numbered(after));
}

Command row(float y, int count, ImU32 color = 0xFFFFFFFF) {
    Command c;
    for (int i = 0; i < count; ++i) c.quads.push_back({4.0f + 8.0f * static_cast<float>(i), y, 10.0f + 8.0f * static_cast<float>(i), y + 6, color});
    return c;
}

TEST(Damage, AFrameIsComparedWithTheOneBefore) {
    // Points are pixels here; rows count up from the bottom of the 80-pixel display, and a
    // footprint reaches a pixel past its triangles.
    const Command text = row(10, 10), status = row(70, 10);
    Command recoloured = text;
    recoloured.quads[3].color = 0xFF0000FF;
    Command caret = text;
    caret.quads.insert(caret.quads.begin() + 5, Quad{44, 9, 45, 17});
    Command shorter = text;
    shorter.quads.erase(shorter.quads.begin() + 9);
    Command status_changed = status;
    status_changed.quads[0].color = 0xFF00FF00;
    Command other_texture = text;
    other_texture.texture = kPicture;
    Command clipped = text;
    clipped.clip = ImVec4(0, 0, 50, 80);
    Command most = row(10, 10, 0xFF123456);
    struct Case {
        const char* what;
        std::vector<std::vector<Command>> before, after;
        std::string damage;
    };
    const std::vector<Case> cases = {
        {"the same frame", {{text, status}}, {{text, status}}, "nothing"},
        {"a quad recoloured", {{text, status}}, {{recoloured, status}}, "part [27,63 35,71)"},
        {"a caret among the glyphs", {{text, status}}, {{caret, status}}, "part [43,62 46,72)"},
        {"a glyph gone", {{text, status}}, {{shorter, status}}, "part [75,63 83,71)"},
        {"two changes apart", {{text, status}}, {{recoloured, status_changed}}, "part [27,63 35,71) [3,3 11,11)"},
        {"another texture", {{text, status}}, {{other_texture, status}}, "part [3,63 83,71)"},
        {"a narrower clip", {{text, status}}, {{clipped, status}}, "part [3,63 83,71)"},
        {"a list of its own changed", {{text}, {status}}, {{text}, {status_changed}}, "part [3,3 11,11)"},
        {"most triangles changed", {{text}}, {{most}}, "whole [0,0 100,80)"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(damage_between(c.before, c.after)), c.damage) << c.what;
}

TEST(Damage, AListOpenedOrClosedIsDamagedWhereItsTrianglesReach) {
    // The note's text with a caret that blinks, the sidebar's row, a card that opens over both
    // (its background and its text under two clips) and the tooltip layer, painted last.
    const Command text = row(10, 10), sidebar = row(40, 10), tooltip = row(70, 2);
    Command caret = text;
    caret.quads.insert(caret.quads.begin() + 5, Quad{44, 9, 45, 17});
    Command card_back{ImVec4(20, 20, 60, 50), {{20, 20, 60, 50, 0xFF202020}}};
    Command card_text = row(30, 4);
    card_text.clip = ImVec4(24, 24, 56, 46);
    Command moved_back{ImVec4(30, 20, 70, 50), {{30, 20, 70, 50, 0xFF202020}}};
    // A tooltip over the card, painted after it.
    const Command over_card = row(33, 3);
    const List note{0, {caret, sidebar}}, blinked{0, {text, sidebar}}, card{1, {card_back, card_text}},
        moved{1, {moved_back, card_text}}, layer{2, {tooltip}}, above{2, {over_card}};
    struct Case {
        const char* what;
        std::vector<List> before, after;
        std::string damage;
    };
    const std::vector<Case> cases = {
        {"a card opens as the caret blinks", {note, layer}, {blinked, card, layer}, "part [43,62 46,72) [20,30 60,60)"},
        {"it closes as the caret blinks", {blinked, card, layer}, {note, layer}, "part [43,62 46,72) [20,30 60,60)"},
        {"it opens under a list painted after it", {note, above}, {blinked, card, above}, "part [43,62 46,72) [20,30 60,60)"},
        {"it opens last", {note}, {blinked, card}, "part [43,62 46,72) [20,30 60,60)"},
        {"it moves: where it was and where it is", {note, card, layer}, {blinked, moved, layer},
         "part [43,62 46,72) [20,30 70,60)"},
        {"it comes to the front", {note, card, layer}, {note, layer, card}, "part [20,30 60,60)"},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(damage_between(c.before, c.after)), c.damage) << c.what;
}

TEST(Damage, WithoutAFrameToCompareTheWholeIsPainted) {
    const Command text = row(10, 10);
    PaintedLists painted;
    TestFrame first({{text}});
    EXPECT_EQ(frame_damage(painted, first.batches(), 0.6).repaint, Repaint::Whole) << "nothing kept";
    painted.keep(first.batches());
    TestFrame wider({{text}}, ImVec2(120, 80));
    EXPECT_EQ(frame_damage(painted, wider.batches(), 0.6).repaint, Repaint::Whole) << "the window resized";
    TestFrame sharper({{text}}, ImVec2(100, 80), 2.0f);
    EXPECT_EQ(frame_damage(painted, sharper.batches(), 0.6).repaint, Repaint::Whole) << "another display scale";
    TestFrame with_callback({{text}});
    with_callback.list(0).AddCallback([](const ImDrawList*, const ImDrawCmd*) {}, nullptr);
    PaintBatches batches;
    paint_batches(with_callback.data(), batches);
    EXPECT_EQ(frame_damage(painted, batches, 0.6).repaint, Repaint::Whole) << "a paint callback";
    painted.forget();
    TestFrame same({{text}});
    EXPECT_EQ(frame_damage(painted, same.batches(), 0.6).repaint, Repaint::Whole) << "forgotten";
}

// Pixels outside the damage must be covered, in both frames, by the same triangles in the same
// order: then painting the new frame there changes nothing.
TEST(Damage, PixelsOutsideTheDamageAreCoveredAlike) {
    std::mt19937 rng(7);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto random_quad = [&] {
        const float x = static_cast<float>(pick(60)), y = static_cast<float>(pick(44));
        return Quad{x, y, x + 1.5f + static_cast<float>(pick(12)), y + 1.5f + static_cast<float>(pick(8)),
                    static_cast<ImU32>(0xFF000000u | rng())};
    };
    const auto random_list = [&](int id) {
        List list{id, std::vector<Command>(static_cast<std::size_t>(1 + pick(3)))};
        for (Command& c : list.commands) {
            c.clip = ImVec4(static_cast<float>(pick(10)), static_cast<float>(pick(10)), 40.0f + static_cast<float>(pick(25)), 30.0f + static_cast<float>(pick(19)));
            c.texture = pick(4) == 0 ? kPicture : kFont;
            for (int q = pick(40); q > 0; --q) c.quads.push_back(random_quad());
            // Repeated triangles: a hash found twice anchors nothing.
            if (!c.quads.empty() && pick(3) == 0) c.quads.push_back(c.quads.front());
        }
        return list;
    };
    int parts = 0;
    for (int round = 0; round < 300; ++round) {
        const float scale = round % 3 == 0 ? 1.5f : 1.0f;
        std::vector<List> before;
        for (int n = 1 + pick(3); n > 0; --n) before.push_back(random_list(static_cast<int>(before.size())));
        std::vector<List> after = before;
        int next_id = static_cast<int>(before.size());
        for (int edits = 1 + pick(4); edits > 0; --edits) {
            const int at = pick(static_cast<int>(after.size()));
            std::vector<Command>& list = after[static_cast<std::size_t>(at)].commands;
            Command& c = list[static_cast<std::size_t>(pick(static_cast<int>(list.size())))];
            const int q = c.quads.empty() ? 0 : pick(static_cast<int>(c.quads.size()));
            switch (pick(10)) {
            case 0: c.quads.insert(c.quads.begin() + q, random_quad()); break;
            case 1: if (!c.quads.empty()) c.quads.erase(c.quads.begin() + q); break;
            case 2: if (!c.quads.empty()) c.quads[static_cast<std::size_t>(q)].color ^= 0x00FF00u; break;
            case 3: if (!c.quads.empty()) c.quads[static_cast<std::size_t>(q)].x0 += 3.0f; break;
            case 4: c.texture = c.texture == kFont ? kPicture : kFont; break;
            case 5: c.clip.z -= 5.0f; break;
            case 6:  // two quads trade places: their triangles cross
                if (c.quads.size() > 1) std::swap(c.quads[static_cast<std::size_t>(q)], c.quads[static_cast<std::size_t>(pick(static_cast<int>(c.quads.size())))]);
                break;
            case 7:  // a list opens, anywhere in paint order
                after.insert(after.begin() + pick(static_cast<int>(after.size()) + 1), random_list(next_id++));
                break;
            case 8:  // a list closes
                if (after.size() > 1) after.erase(after.begin() + at);
                break;
            case 9:  // a list comes to the front
                std::rotate(after.begin() + at, after.begin() + at + 1, after.end());
                break;
            }
        }
        ListPool pool;
        PaintedLists painted;
        {
            TestFrame old(pool, before, ImVec2(64, 48), scale);
            painted.keep(old.batches());
        }
        TestFrame now(pool, after, ImVec2(64, 48), scale);
        const Damage d = frame_damage(painted, now.batches(), 0.9);
        if (d.repaint == Repaint::Whole) continue;
        parts += d.repaint == Repaint::Part;
        const PaintGeometry& g = now.batches().geometry;
        ASSERT_LE(d.rects.size(), 4u);
        for (std::size_t i = 0; i < d.rects.size(); ++i) {
            EXPECT_TRUE(PixelRect({0, 0, g.width, g.height}).holds(d.rects[i])) << "round " << round;
            for (std::size_t j = i + 1; j < d.rects.size(); ++j)
                EXPECT_TRUE(d.rects[i].cut_to(d.rects[j]).empty()) << "round " << round << ": rectangles overlap";
        }
        Painter painter;
        const Picture before_picture = painter.painted(painted.frame()), now_picture = painter.painted(now.batches());
        for (int py = 0; py < g.height; ++py) {
            for (int px = 0; px < g.width; ++px) {
                bool damaged = false;
                for (const PixelRect& r : d.rects) damaged = damaged || (px >= r.x0 && px < r.x1 && py >= r.y0 && py < r.y1);
                if (damaged) continue;
                const auto at = static_cast<std::size_t>(py * g.width + px);
                ASSERT_EQ(before_picture.pixels[at], now_picture.pixels[at])
                    << "round " << round << ", pixel " << px << "," << py << ": " << describe(d);
            }
        }
        ASSERT_EQ(painted_part_differs(painted, now, d), "") << "round " << round;
    }
    EXPECT_GT(parts, 150) << "most rounds are painted in part";
}

TEST(DamagePart, EachCommandIsCutToTheDamage) {
    Command text = row(10, 10);
    text.clip = ImVec4(0, 0, 60, 80);
    const Command status = row(70, 10);
    TestFrame frame({{text, status}});
    // Rows 63-71 hold the text's glyphs, 6 wide every 8 from x 4: the rectangle meets the
    // second's right edge, the third whole and the fourth's left edge.
    const std::vector<PixelRect> rects = {{18, 60, 29, 75}};
    DamagePart part;
    ASSERT_TRUE(part.cut(frame.data(), frame.batches(), rects));
    ImDrawData& d = part.data();
    ASSERT_EQ(d.CmdListsCount, 1) << "the status row lies outside";
    const ImDrawList& list = *d.CmdLists[0];
    ASSERT_EQ(list.CmdBuffer.Size, 1);
    EXPECT_EQ(backend_scissor(paint_geometry(d), list.CmdBuffer[0].ClipRect), (PixelRect{18, 60, 29, 75}));
    // Those three glyphs' triangles, with the vertices between theirs.
    std::vector<float> lefts;
    for (const ImDrawVert& v : list.VtxBuffer) lefts.push_back(v.pos.x);
    EXPECT_EQ(list.IdxBuffer.Size, 3 * 6);
    EXPECT_EQ(*std::min_element(lefts.begin(), lefts.end()), 12.0f);
    EXPECT_EQ(*std::max_element(lefts.begin(), lefts.end()), 34.0f);
    EXPECT_EQ(list.CmdBuffer[0].GetTexID(), kFont);
}

TEST(DamagePart, ARectangleOutsideEveryScissorCutsNothing) {
    Command text = row(10, 10);
    text.clip = ImVec4(0, 0, 60, 80);
    TestFrame frame({{text}});
    DamagePart part;
    ASSERT_TRUE(part.cut(frame.data(), frame.batches(), {{70, 0, 90, 80}}));
    EXPECT_EQ(part.data().CmdListsCount, 0);
}

// The triangles of a part in one colour.
std::size_t triangles_coloured(DamagePart& part, ImU32 color) {
    std::size_t n = 0;
    const ImDrawData& d = part.data();
    for (int i = 0; i < d.CmdListsCount; ++i) {
        const ImDrawList& l = *d.CmdLists[i];
        for (int k = 0; k < l.IdxBuffer.Size; k += 3) n += l.VtxBuffer[l.IdxBuffer[k]].col == color;
    }
    return n;
}

std::vector<ImVec2> octagon(float x0, float y0, float x1, float y1, float corner) {
    return {{x0 + corner, y0}, {x1 - corner, y0}, {x1, y0 + corner}, {x1, y1 - corner},
            {x1 - corner, y1}, {x0 + corner, y1}, {x0, y1 - corner}, {x0, y0 + corner}};
}

TEST(DamagePart, WhatAnOpaqueFillPaintedLaterCoversIsLeftOut) {
    // A row of ten glyphs at y 30, 6 wide every 8 from x 4; a card opens over it from x 20 to
    // 60. Its inside, a pixel clear of its outline, holds the glyphs at 28, 36 and 44 (and 52 when
    // its corners are square).
    const Command text = row(30, 10);
    Command card{ImVec4(0, 0, 100, 80), {}, kFont, {Fan{octagon(20, 20, 60, 50, 3)}}};
    Command square = card;
    square.fans.clear();
    square.quads = {Quad{20, 20, 60, 50, 0xFF202020, kWhite, kWhite}};
    Command rounded = card;
    rounded.fans[0].points = rounded_rect_path(ImRect(20, 20, 60, 50), CornerRadii::same(8.0f));
    Command faint = card;
    faint.fans[0].color = 0xFE202020;
    Command sampled = card;
    sampled.fans[0].uv = ImVec2(0, 0);
    Command picture = card;
    picture.texture = kPicture;
    Command narrow = card;
    narrow.clip = ImVec4(0, 0, 50, 80);
    Command star = card;
    // A five-pointed star drawn in one stroke: every corner turns the same way, twice round.
    star.fans[0].points.clear();
    for (int k = 0; k < 5; ++k) {
        const float a = static_cast<float>(k) * 4.0f * std::numbers::pi_v<float> / 5.0f;
        star.fans[0].points.push_back({40.0f + 30.0f * std::sin(a), 35.0f - 30.0f * std::cos(a)});
    }
    Command notch = card;  // concave: a notch cut into the top
    notch.fans[0].points = {{20, 20}, {38, 20}, {40, 34}, {42, 20}, {60, 20}, {60, 50}, {20, 50}};
    struct Case {
        const char* what;
        Command card;
        bool card_first = false;
        std::optional<OpaqueTexel> opaque = kOpaque;
        std::size_t left_out = 0;  // glyphs
    };
    const std::vector<Case> cases = {
        {"an opaque card", card, false, kOpaque, 3},
        {"an opaque rectangle", square, false, kOpaque, 4},
        {"rounded as the kit fills a card", rounded, false, kOpaque, 3},
        {"a shade from opaque", faint},
        {"sampling another texel", sampled},
        {"another texture", picture},
        {"under a narrower scissor", narrow, false, kOpaque, 2},
        {"painted before the text", card, true},
        {"a star", star},
        {"a notched card", notch},
        {"the white texel unknown", card, false, std::nullopt},
    };
    for (const Case& c : cases) {
        ListPool pool;
        PaintedLists painted;
        {
            TestFrame old(pool, {List{0, {text}}}, {100, 80}, 1.0f, c.opaque);
            painted.keep(old.batches());
        }
        const List note{0, {text}}, over{1, {c.card}};
        TestFrame now(pool, c.card_first ? std::vector<List>{over, note} : std::vector<List>{note, over}, {100, 80}, 1.0f,
                      c.opaque);
        const Damage d = frame_damage(painted, now.batches(), 0.6);
        ASSERT_EQ(d.repaint, Repaint::Part) << c.what;
        EXPECT_EQ(painted_part_differs(painted, now, d), "") << c.what;
        DamagePart with, without;
        PaintBatches unknown = now.batches();
        unknown.opaque.reset();
        ASSERT_TRUE(with.cut(now.data(), now.batches(), d.rects)) << c.what;
        ASSERT_TRUE(without.cut(now.data(), unknown, d.rects)) << c.what;
        EXPECT_EQ(triangles_coloured(without, 0xFFFFFFFF) - triangles_coloured(with, 0xFFFFFFFF), 2 * c.left_out)
            << c.what;
    }
}

TEST(DamagePart, ListsOfSharedDataNameTheirWhitePixel) {
    ImDrawListSharedData shared;
    ImFontAtlas atlas;
    atlas.TexRef = ImTextureRef(kFont);
    shared.FontAtlas = &atlas;
    shared.TexUvWhitePixel = kWhite;
    ImDrawList named(&shared), bare(nullptr);
    const auto opaque_of = [](ImDrawList& list) {
        ImDrawData data;
        data.DisplaySize = ImVec2(100, 80);
        data.FramebufferScale = ImVec2(1, 1);
        data.CmdLists.push_back(&list);
        data.CmdListsCount = 1;
        PaintBatches batches;
        paint_batches(data, batches);
        return batches.opaque;
    };
    EXPECT_EQ(opaque_of(named), kOpaque);
    EXPECT_EQ(opaque_of(bare), std::nullopt);
}

// Cards that open, move and close over text, some opaque and some not, each with text of its
// own: painting the part, with what the opaque ones cover left out, gives the picture painted
// whole.
TEST(DamagePart, APartLeavingOutCoveredTrianglesPaintsTheSamePicture) {
    std::mt19937 rng(11);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const auto glyphs = [&](float x0, float y0, float x1, float y1, int count) {
        Command c;
        for (int k = 0; k < count; ++k) {
            const float x = x0 + static_cast<float>(pick(static_cast<int>(x1 - x0))), y = y0 + static_cast<float>(pick(static_cast<int>(y1 - y0)));
            c.quads.push_back({x, y, x + 1.5f + static_cast<float>(pick(6)), y + 1.5f + static_cast<float>(pick(6)),
                               static_cast<ImU32>(0xFF000000u | rng())});
        }
        return c;
    };
    const auto random_card = [&](int id) {
        const float x0 = static_cast<float>(pick(30)), y0 = static_cast<float>(pick(20));
        const float x1 = x0 + 24.0f + static_cast<float>(pick(20)), y1 = y0 + 24.0f + static_cast<float>(pick(12));
        Command back;
        back.clip = pick(4) == 0 ? ImVec4(x0 + 5, 0, 64, 48) : ImVec4(0, 0, 64, 48);
        const ImU32 color = pick(4) == 0 ? 0xC0303030u : 0xFF303030u;
        switch (pick(3)) {
        case 0: back.quads.push_back({x0, y0, x1, y1, color, kWhite, kWhite}); break;
        case 1: back.fans.push_back({octagon(x0, y0, x1, y1, 1.0f + static_cast<float>(pick(6))), color}); break;
        default: back.fans.push_back({octagon(x0 + 0.3f, y0 + 0.7f, x1 - 0.4f, y1 - 0.2f, 2.5f), color}); break;
        }
        return List{id, {back, glyphs(x0, y0, x1, y1, pick(12))}};
    };
    int parts = 0, covered = 0;
    for (int round = 0; round < 300; ++round) {
        const float scale = round % 3 == 0 ? 1.5f : 1.0f;
        std::vector<List> before{List{0, {glyphs(0, 0, 60, 44, 80), glyphs(0, 0, 60, 44, 20)}}};
        if (pick(2)) before.push_back(random_card(1));
        std::vector<List> after = before;
        switch (pick(4)) {
        case 0: after.push_back(random_card(2)); break;                        // a card opens
        case 1: after.insert(after.begin() + 1, random_card(2)); break;        // under the other
        case 2: if (after.size() > 1) after.back() = random_card(1); break;    // it moves
        default: after[0].commands[1] = glyphs(0, 0, 60, 44, 20); break;       // the text changes
        }
        ListPool pool;
        PaintedLists painted;
        {
            TestFrame old(pool, before, ImVec2(64, 48), scale, kOpaque);
            painted.keep(old.batches());
        }
        TestFrame now(pool, after, ImVec2(64, 48), scale, kOpaque);
        const Damage d = frame_damage(painted, now.batches(), 0.95);
        if (d.repaint != Repaint::Part) continue;
        ++parts;
        ASSERT_EQ(painted_part_differs(painted, now, d), "") << "round " << round;
        DamagePart with, without;
        PaintBatches unknown = now.batches();
        unknown.opaque.reset();
        ASSERT_TRUE(with.cut(now.data(), now.batches(), d.rects));
        ASSERT_TRUE(without.cut(now.data(), unknown, d.rects));
        ASSERT_LE(with.data().TotalIdxCount, without.data().TotalIdxCount);
        covered += with.data().TotalIdxCount < without.data().TotalIdxCount;
    }
    EXPECT_GT(parts, 150) << "most rounds are painted in part";
    EXPECT_GT(covered, 50) << "many leave triangles out";
}

TEST(Scissor, AClipForAScissorGivesTheBackEndThatScissor) {
    struct Case {
        float scale;
        ImVec2 size;
    };
    for (const Case& c : std::vector<Case>{{1.0f, {1180, 760}}, {1.1f, {1072.7273f, 690.9091f}}, {1.25f, {944, 608}},
                                           {1.5f, {786.6667f, 506.6667f}}, {2.0f, {590, 380}}, {3.0f, {400, 300}}}) {
        ImDrawData data;
        data.DisplaySize = c.size;
        data.FramebufferScale = ImVec2(c.scale, c.scale);
        const PaintGeometry g = paint_geometry(data);
        for (const PixelRect& r : std::vector<PixelRect>{{0, 0, g.width, g.height}, {1, 1, 2, 2}, {376, 257, 380, 287},
                                                         {g.width - 3, g.height - 7, g.width, g.height}, {13, 0, 977, 41}}) {
            const std::optional<ImVec4> clip = clip_for_scissor(g, r);
            ASSERT_TRUE(clip) << "scale " << c.scale;
            EXPECT_EQ(backend_scissor(g, *clip), r) << "scale " << c.scale << " at " << r.x0 << "," << r.y0;
        }
    }
}

}  // namespace
}  // namespace tavrik
