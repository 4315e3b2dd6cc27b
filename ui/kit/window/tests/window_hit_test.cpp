#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "ui/kit/window/cursors.h"
#include "ui/kit/window/window_hit.h"

namespace tavrik {
namespace {

using D = ResizeDirection;
using H = WindowHit::Kind;

TEST(WindowHit, EdgesCornersAndTheTitleBarsEmptySpace) {
    HitAreas areas;
    areas.size = ImVec2(800, 600);
    areas.move_area = ImRect(0, 0, 800, 40);  // the pointer was over the bar's empty space
    areas.pointer = ImVec2(300, 20);
    struct Case {
        const char* name;
        ImVec2 at;
        WindowHit want;
    };
    const Case cases[] = {
        {"top edge", {400, 2}, {H::Resize, D::North}},
        {"bottom edge", {400, 597}, {H::Resize, D::South}},
        {"left edge", {1, 300}, {H::Resize, D::West}},
        {"right edge", {799, 300}, {H::Resize, D::East}},
        {"top-left corner beats both edges", {3, 3}, {H::Resize, D::NorthWest}},
        {"top-right corner reaches past the edge", {790, 10}, {H::Resize, D::NorthEast}},
        {"bottom-left corner", {10, 590}, {H::Resize, D::SouthWest}},
        {"bottom-right corner", {795, 595}, {H::Resize, D::SouthEast}},
        {"just inside the edge", {400, 5}, {H::Normal}},
        {"the bar's empty space under the pointer", {302, 18}, {H::Move}},
        {"the bar far from where the pointer was seen", {600, 20}, {H::Normal}},
        {"the content", {400, 300}, {H::Normal}},
        {"outside the window", {-1, 300}, {H::Normal}},
    };
    for (const Case& c : cases) EXPECT_EQ(window_hit_at(areas, c.at), c.want) << c.name;
}

TEST(WindowHit, TheBarMovesOnlyWhenItsEmptySpaceWasUnderThePointer) {
    HitAreas areas;
    areas.size = ImVec2(800, 600);
    areas.pointer = ImVec2(300, 20);
    // A button or a menu over the bar held the pointer: no move area was reported.
    EXPECT_EQ(window_hit_at(areas, {300, 20}).kind, H::Normal);
    areas.move_area = ImRect(0, 0, 800, 40);
    EXPECT_EQ(window_hit_at(areas, {300, 20}).kind, H::Move);
    EXPECT_EQ(window_hit_at(areas, {300, 60}).kind, H::Normal) << "below the bar";
}

TEST(WindowHit, AMaximisedWindowKeepsItsPresses) {
    HitAreas areas;
    areas.size = ImVec2(800, 600);
    areas.move_area = ImRect(0, 0, 800, 40);
    areas.pointer = ImVec2(2, 2);
    areas.resizable = false;
    areas.movable = false;
    EXPECT_EQ(window_hit_at(areas, {2, 2}).kind, H::Normal);
    EXPECT_EQ(window_hit_at(areas, {795, 595}).kind, H::Normal);
}

// Two presses on the bar make a double-click by when they were made: a busy process that reads
// the second one late still takes the window system's times.
TEST(WindowHit, ABarDoubleClickIsTimedByOneClock) {
    struct Case {
        const char* what;
        BarPress last, now;
        bool second;
    };
    const Case cases[] = {
        {"the system's clock, quick", {true, 1000, {10, 10}}, {true, 1400, {12, 9}}, true},
        {"the system's clock, slow", {true, 1000, {10, 10}}, {true, 1501, {10, 10}}, false},
        {"at the limit", {true, 1000, {10, 10}}, {true, 1500, {10, 10}}, true},
        {"the process's clock", {false, 70, {10, 10}}, {false, 300, {10, 10}}, true},
        {"one of each clock", {true, 1000, {10, 10}}, {false, 1100, {10, 10}}, false},
        {"the other way round", {false, 1000, {10, 10}}, {true, 1100, {10, 10}}, false},
        {"too far across", {true, 1000, {10, 10}}, {true, 1100, {17, 10}}, false},
        {"too far down", {true, 1000, {10, 10}}, {true, 1100, {10, 3}}, false},
        {"the clock wrapped", {true, 0xFFFFFF00u, {10, 10}}, {true, 0x40, {10, 10}}, true},
        {"earlier than the first", {true, 1000, {10, 10}}, {true, 900, {10, 10}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(second_bar_press(c.last, c.now, 500, 6.0f), c.second) << c.what;
}

TEST(WindowCursors, EachRegionShowsItsResizeShape) {
    const ImVec2 size(800, 600);
    struct Case {
        ImVec2 at;
        CursorIcon want;
    };
    const Case cases[] = {
        {{400, 1}, CursorIcon::ResizeVertical},   {{400, 598}, CursorIcon::ResizeVertical},
        {{1, 300}, CursorIcon::ResizeHorizontal}, {{798, 300}, CursorIcon::ResizeHorizontal},
        {{2, 2}, CursorIcon::ResizeNwSe},         {{797, 597}, CursorIcon::ResizeNwSe},
        {{797, 2}, CursorIcon::ResizeNeSw},       {{2, 597}, CursorIcon::ResizeNeSw},
    };
    for (const Case& c : cases) {
        const std::optional<ResizeZone> zone = resize_zone_at(size, c.at);
        ASSERT_TRUE(zone) << c.at.x << "," << c.at.y;
        EXPECT_EQ(zone->cursor, c.want) << c.at.x << "," << c.at.y;
    }
    EXPECT_FALSE(resize_zone_at(size, {400, 300}));
}

TEST(WindowCursors, EveryShapeIsTheSystemsOrDrawn) {
    struct Case {
        CursorIcon icon;
        int system;  // -1: drawn
    };
    const Case cases[] = {
        {CursorIcon::Default, SDL_SYSTEM_CURSOR_ARROW},
        {CursorIcon::Text, SDL_SYSTEM_CURSOR_IBEAM},
        {CursorIcon::PointingHand, SDL_SYSTEM_CURSOR_HAND},
        {CursorIcon::Crosshair, SDL_SYSTEM_CURSOR_CROSSHAIR},
        {CursorIcon::Move, SDL_SYSTEM_CURSOR_SIZEALL},
        {CursorIcon::ResizeHorizontal, SDL_SYSTEM_CURSOR_SIZEWE},
        {CursorIcon::ResizeVertical, SDL_SYSTEM_CURSOR_SIZENS},
        {CursorIcon::ResizeNwSe, SDL_SYSTEM_CURSOR_SIZENWSE},
        {CursorIcon::ResizeNeSw, SDL_SYSTEM_CURSOR_SIZENESW},
        {CursorIcon::NotAllowed, SDL_SYSTEM_CURSOR_NO},
        {CursorIcon::Wait, SDL_SYSTEM_CURSOR_WAIT},
        {CursorIcon::ZoomIn, -1},
        {CursorIcon::Grab, -1},
        {CursorIcon::Grabbing, -1},
    };
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(cursor_icon_count)) << "a shape has no row here";
    for (const Case& c : cases) {
        const CursorSource source = cursor_source(c.icon);
        const int i = static_cast<int>(c.icon);
        if (c.system >= 0) {
            EXPECT_EQ(source.system, c.system) << i;
            EXPECT_EQ(source.drawn, nullptr) << i;
            continue;
        }
        ASSERT_NE(source.drawn, nullptr) << i;
        int w = 0, h = 0;
        const std::vector<std::uint8_t> rgba = cursor_pixels(*source.drawn, w, h);
        EXPECT_EQ(w, 16) << i;
        EXPECT_EQ(h, 16) << i;
        ASSERT_EQ(rgba.size(), 16u * 16u * 4u) << i;
        EXPECT_TRUE(source.drawn->hot_x >= 0 && source.drawn->hot_x < w && source.drawn->hot_y >= 0 &&
                    source.drawn->hot_y < h)
            << i;
        // Outline and fill both show, so the shape reads on dark and light backgrounds alike.
        int black = 0, white = 0;
        for (std::size_t p = 0; p < rgba.size(); p += 4) {
            if (rgba[p + 3] != 255) continue;
            (rgba[p] == 0 ? black : white) += 1;
        }
        EXPECT_GT(black, 20) << i;
        EXPECT_GT(white, 20) << i;
    }
}

}  // namespace
}  // namespace tavrik
