#include "ui/kit/window/cursors.h"

#include <algorithm>

#include <SDL2/SDL.h>

namespace tavrik {
namespace {

const DrawnCursor zoom_in{{
                              "   #####        ",
                              "  #.....#       ",
                              " #.......#      ",
                              "#....#....#     ",
                              "#....#....#     ",
                              "#..#####..#     ",
                              "#....#....#     ",
                              "#....#....#     ",
                              " #.......#      ",
                              "  #.....###     ",
                              "   #####.###    ",
                              "         #.##   ",
                              "          #.##  ",
                              "           #.## ",
                              "            #.# ",
                              "             ## ",
                          },
                          5, 5};

const DrawnCursor grab{{
                           "      ##        ",
                           "  ## #..###     ",
                           " #..##..#..#    ",
                           " #..##..#..# #  ",
                           "  #..#..#..##.# ",
                           "  #..#..#..#..# ",
                           "## #.......#..# ",
                           "#..##.........# ",
                           "#...#........#  ",
                           " #...........#  ",
                           "  #..........#  ",
                           "  #.........#   ",
                           "   #........#   ",
                           "    #......#    ",
                           "    #......#    ",
                           "    ########    ",
                       },
                       8, 8};

const DrawnCursor grabbing{{
                               "                ",
                               "                ",
                               "                ",
                               "    ## ## ##    ",
                               "   #..#..#..##  ",
                               "   #........#.# ",
                               "    #.........# ",
                               "   ##.........# ",
                               "  #..........#  ",
                               "  #..........#  ",
                               "   #.........#  ",
                               "   #........#   ",
                               "    #.......#   ",
                               "    #......#    ",
                               "    #......#    ",
                               "    ########    ",
                           },
                           8, 8};

}  // namespace

CursorSource cursor_source(CursorIcon icon) {
    switch (icon) {
    case CursorIcon::Default: return {SDL_SYSTEM_CURSOR_ARROW};
    case CursorIcon::PointingHand: return {SDL_SYSTEM_CURSOR_HAND};
    case CursorIcon::Text: return {SDL_SYSTEM_CURSOR_IBEAM};
    case CursorIcon::ZoomIn: return {-1, &zoom_in};
    case CursorIcon::ResizeHorizontal: return {SDL_SYSTEM_CURSOR_SIZEWE};
    case CursorIcon::ResizeVertical: return {SDL_SYSTEM_CURSOR_SIZENS};
    case CursorIcon::Grab: return {-1, &grab};
    case CursorIcon::Grabbing: return {-1, &grabbing};
    case CursorIcon::NotAllowed: return {SDL_SYSTEM_CURSOR_NO};
    case CursorIcon::ResizeNwSe: return {SDL_SYSTEM_CURSOR_SIZENWSE};
    case CursorIcon::ResizeNeSw: return {SDL_SYSTEM_CURSOR_SIZENESW};
    case CursorIcon::Crosshair: return {SDL_SYSTEM_CURSOR_CROSSHAIR};
    case CursorIcon::Move: return {SDL_SYSTEM_CURSOR_SIZEALL};
    case CursorIcon::Wait: return {SDL_SYSTEM_CURSOR_WAIT};
    }
    return {SDL_SYSTEM_CURSOR_ARROW};
}

std::vector<std::uint8_t> cursor_pixels(const DrawnCursor& cursor, int& width, int& height) {
    height = static_cast<int>(cursor.rows.size());
    width = 0;
    for (std::string_view row : cursor.rows) width = std::max(width, static_cast<int>(row.size()));
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
    for (int y = 0; y < height; ++y) {
        const std::string_view row = cursor.rows[static_cast<std::size_t>(y)];
        for (int x = 0; x < static_cast<int>(row.size()); ++x) {
            if (row[static_cast<std::size_t>(x)] == ' ') continue;
            const std::uint8_t shade = row[static_cast<std::size_t>(x)] == '.' ? 255 : 0;
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = p[1] = p[2] = shade;
            p[3] = 255;
        }
    }
    return rgba;
}

std::vector<void*> make_cursors() {
    std::vector<void*> cursors;
    for (int i = 0; i < cursor_icon_count; ++i) {
        const CursorSource source = cursor_source(static_cast<CursorIcon>(i));
        if (!source.drawn) {
            cursors.push_back(SDL_CreateSystemCursor(static_cast<SDL_SystemCursor>(source.system)));
            continue;
        }
        int w = 0, h = 0;
        std::vector<std::uint8_t> rgba = cursor_pixels(*source.drawn, w, h);
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
        SDL_Cursor* made = surface ? SDL_CreateColorCursor(surface, source.drawn->hot_x, source.drawn->hot_y) : nullptr;
        if (surface) SDL_FreeSurface(surface);
        cursors.push_back(made);
    }
    return cursors;
}

}  // namespace tavrik
