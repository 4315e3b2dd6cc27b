#include <gtest/gtest.h>

#include "ui/shell/tabs/tab_list.h"
#include "ui/kit/widgets/tests/kit_fixture.h"

namespace tavrik {
namespace {

class TabListRows : public KitTest {
protected:
    TabListRows() { h.gui().log_painted_text = true; }
    void body() {
        request.reset();
        tab_list_rows(kit, rows, listed, highlighted, false, request);
    }
    void draw() {
        frame([&] { body(); });
    }
    ImRect row_of(std::string_view title) {
        const std::optional<ImRect> r = h.painted_rect(title);
        EXPECT_TRUE(r) << title;
        return r.value_or(ImRect());
    }

    std::vector<TabView> rows = {{.id = 11, .title = "Alpha"}, {.id = 12, .title = "Beta"}, {.id = 13, .title = "Gamma"}};
    std::vector<std::size_t> listed = {0, 2};
    std::size_t highlighted = 0;
    std::optional<TabListRequest> request;
};

TEST_F(TabListRows, OnlyMatchingTabsAndTheirRequests) {
    draw();
    EXPECT_TRUE(h.painted_rect("Alpha"));
    EXPECT_FALSE(h.painted_rect("Beta"));
    EXPECT_FALSE(request);

    // Moving over a row moves the highlight to it.
    const ImVec2 gamma = row_of("Gamma").GetCenter();
    h.pointer_move(gamma);
    draw();
    h.pointer_move(ImVec2(gamma.x + 3.0f, gamma.y));
    draw();
    EXPECT_EQ(highlighted, 1u);

    click(row_of("Alpha").GetCenter(), [&] { body(); });
    EXPECT_EQ(request, (TabListRequest{TabListRequest::Open, 11}));

    // The hovered row shows its close button.
    h.pointer_move(gamma);
    draw();
    draw();
    const AccessNode* close = node(id_with(make_id("tab-list-close"), std::uint64_t{13}));
    ASSERT_TRUE(close);
    const ImVec2 at((close->rect.min_x + close->rect.max_x) / 2, (close->rect.min_y + close->rect.max_y) / 2);
    h.pointer_move(at);
    draw();
    click(at, [&] { body(); });
    EXPECT_EQ(request, (TabListRequest{TabListRequest::Close, 13}));
}

TEST_F(TabListRows, NoMatchSaysSo) {
    listed.clear();
    draw();
    EXPECT_TRUE(h.painted_rect("No tab by that name."));
    EXPECT_FALSE(h.painted_rect("Alpha"));
}

}  // namespace
}  // namespace tavrik
