// Boards anyone could hand over, made at test time and opened in a forked child under a
// deadline and a memory cap: the child reads the file, paints a few frames fitted to the whole
// board and pans once.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "core/board/canvas_read.h"
#include "editor/board/board_geometry.h"
#include "editor/board/board_ui.h"
#include "editor/layout/line_figures.h"
#include "shared/tests/bounded_child.h"
#include "ui/kit/harness/harness.h"
#include "ui/kit/theme/theme.h"

namespace tavrik {
namespace {

using testing_child::ChildEnd;
using testing_child::run_bounded;

constexpr std::uint64_t kMemoryCapKib = std::uint64_t{1536} << 10;

std::string card(const std::string& id, const std::string& type, double x, double y, double w, double h) {
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, R"("x":%.17g,"y":%.17g,"width":%.17g,"height":%.17g)", x, y, w, h);
    return R"({"id":")" + id + R"(","type":")" + type + R"(","text":"card )" + id + R"(",)" + numbers + "}";
}

std::string board_text(const std::vector<std::string>& cards, const std::string& edges = "") {
    std::string text = R"({"nodes":[)";
    for (std::size_t i = 0; i < cards.size(); ++i) text += (i ? "," : "") + cards[i];
    return text + R"(],"edges":[)" + edges + "]}";
}

std::string far_cards_board(double at) {
    const std::string dotted = R"("styleAttributes":{"path":"dotted"})";
    const std::string dashed = R"("styleAttributes":{"path":"long-dashed","pathfindingMethod":"square"})";
    return board_text({card("a", "text", -at, -at, 260, 140), card("b", "text", at, at, 260, 140),
                       card("c", "group", -at, at, at, at)},
                      R"({"id":"e1","fromNode":"a","toNode":"b",)" + dotted + R"(},)" +
                          R"({"id":"e2","fromNode":"b","toNode":"a",)" + dashed + "}");
}

std::string nested_groups_board(int groups) {
    std::vector<std::string> cards;
    for (int i = 0; i < groups; ++i) {
        const double side = 40.0 * (groups - i) + 400;
        cards.push_back(card("g" + std::to_string(i), "group", 20.0 * i, 20.0 * i, side, side));
    }
    cards.push_back(card("inner", "text", 20.0 * groups + 60, 20.0 * groups + 60, 260, 140));
    return board_text(cards);
}

std::string stacked_groups_board(int groups) {
    std::vector<std::string> cards;
    cards.reserve(static_cast<std::size_t>(groups));
    for (int i = 0; i < groups; ++i) cards.push_back(card("g" + std::to_string(i), "group", 0, 0, 400, 400));
    return board_text(cards);
}

std::string many_cards_board(int count) {
    std::vector<std::string> cards;
    cards.reserve(static_cast<std::size_t>(count));
    std::string edges;
    for (int i = 0; i < count; ++i) {
        cards.push_back(card("c" + std::to_string(i), "text", (i % 450) * 300.0, (i / 450) * 200.0, 260, 140));
        if (i % 4 == 1) {
            if (!edges.empty()) edges += ',';
            edges += R"({"id":"e)" + std::to_string(i) + R"(","fromNode":"c)" + std::to_string(i - 1) + R"(","toNode":"c)" +
                     std::to_string(i) + R"("})";
        }
    }
    return board_text(cards, edges);
}

// 0: read and painted; 1: not read; 2: the losses were not as expected.
int open_and_paint(const std::string& text, bool expect_losses) {
    Result<Board> read = read_canvas(text);
    if (!read) return 1;
    if ((read->losses.total() > 0) != expect_losses) return 2;
    Harness harness(HarnessOptions{{1200, 800}});
    Theme theme = Theme::base_light();
    note_layout::NoPictures pictures;
    BoardParams params;
    params.editor.theme = &theme;
    params.editor.fonts = &harness.fonts();
    params.editor.pictures = &pictures;
    BoardView view = new_board_view(std::move(*read), 5);
    const ImRect rect(0, 0, 1200, 800);
    ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    const auto frame = [&] { harness.frame([&] { board_ui(view, rect, params); }); };
    for (int i = 0; i < 3; ++i) frame();
    view.centre.x += 400.0f / view.zoom;
    frame();
    return 0;
}

TEST(HostileBoards, OpenInBoundedTimeAndMemory) {
    struct Case {
        const char* name;
        std::function<std::string()> make;
        bool losses;
    };
    const Case cases[] = {
        {"cards at 1e20, read as damaged", [] { return far_cards_board(1e20); }, true},
        {"cards at the range's edge with dotted and dashed arrows", [] { return far_cards_board(kMaxBoardCoordinate); }, false},
        {"1,000 nested groups", [] { return nested_groups_board(1000); }, false},
        {"10,000 nested groups", [] { return nested_groups_board(10'000); }, false},
        {"100,000 groups of one place and size", [] { return stacked_groups_board(100'000); }, false},
        {"200,000 cards", [] { return many_cards_board(200'000); }, false},
    };
    for (const Case& c : cases) {
        const std::string text = c.make();
        const ChildEnd end = run_bounded([&] { return open_and_paint(text, c.losses); }, std::chrono::seconds(120));
        EXPECT_TRUE(end.finished) << c.name;
        EXPECT_EQ(end.exit_code, 0) << c.name;
        EXPECT_LT(end.peak_kib, kMemoryCapKib) << c.name;
    }
}

}  // namespace
}  // namespace tavrik
