#include "app/launch/preview/chart_icon.h"

#include <gtest/gtest.h>

#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/icon_pictures.h"

namespace tavrik {
namespace {

TEST(ChartIcon, FoundByNameAsAStillDrawingWithTheListFallback) {
    register_chart_icon();
    register_chart_icon();  // again: the same icon, the drawing replaced
    const std::optional<Icon> chart = icon_from_name("demo.chart");
    ASSERT_TRUE(chart);
    ASSERT_TRUE(chart->is_named());
    EXPECT_EQ(custom_icon_fallback(chart->custom), builtin_icon("list"));
    const std::shared_ptr<const ScriptIconDrawing> drawing = custom_icon_drawing(chart->custom);
    ASSERT_TRUE(drawing);
    EXPECT_FALSE(drawing->has_motion());
}

}  // namespace
}  // namespace tavrik
