#include "core/excalidraw/element_copy.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/excalidraw/element_id.h"

namespace tavrik {
namespace {

// What a duplicate of the selection takes, in stored order: the live selected elements and
// the live texts bound inside them. The drawing editor takes the same through its queries.
std::vector<DrawingElement> selected_elements_to_duplicate(const std::vector<DrawingElement>& elements,
                                                           const std::vector<std::string>& selected) {
    std::vector<DrawingElement> out;
    if (selected.empty()) return out;
    const auto chosen = [&](const std::string& id) {
        return std::find(selected.begin(), selected.end(), id) != selected.end();
    };
    for (const DrawingElement& e : elements) {
        if (!e.isDeleted && (chosen(e.id) || (e.containerId && chosen(*e.containerId)))) out.push_back(e);
    }
    return out;
}

DrawingElement element_with(std::string id, const char* extra = "{}") {
    DrawingElement e;
    e.id = std::move(id);
    e.extra = JsonValue::parse(extra).get<JsonObject>();
    return e;
}

TEST(ElementCopy, ReferencesFollowTheCopiesOrAreCut) {
    EXPECT_TRUE(copy_elements({}).empty());
    std::vector<DrawingElement> src = {
        element_with("r", R"({"boundElements":[{"id":"t","type":"text"},{"id":"a","type":"arrow"},5,{"x":1}],"version":4,"link":"l"})"),
        element_with("t"),
        element_with("a", R"({"startBinding":{"elementId":"r","gap":1},"endBinding":{"elementId":"far"},"frameId":"r"})"),
        element_with("r", R"({"frameId":"outside","updated":3})"),
    };
    src[1].containerId = "r";
    src[1].groupIds = {"g", "g"};
    src[2].groupIds = {"g"};
    src[2].isDeleted = true;
    const std::vector<DrawingElement> copies = copy_elements(src);
    ASSERT_EQ(copies.size(), 4u);
    for (const DrawingElement& c : copies) {
        EXPECT_EQ(c.seed, seed_of_id(c.id));
        EXPECT_FALSE(c.extra.count("version") || c.extra.count("versionNonce") || c.extra.count("updated"));
    }
    EXPECT_NE(copies[0].id, copies[3].id);
    EXPECT_EQ(copies[1].containerId, copies[0].id);  // the first of repeated ids wins
    EXPECT_EQ(copies[0].extra.at("boundElements"),
              JsonValue::parse(R"([{"id":")" + copies[1].id + R"(","type":"text"},{"id":")" + copies[2].id + R"(","type":"arrow"}])"));
    EXPECT_EQ(copies[0].extra.at("link"), "l");
    EXPECT_EQ(copies[2].extra.at("startBinding"), JsonValue::parse(R"({"elementId":")" + copies[0].id + R"(","gap":1})"));
    EXPECT_FALSE(copies[2].extra.count("endBinding"));
    EXPECT_EQ(copies[2].extra.at("frameId"), copies[0].id);
    EXPECT_TRUE(copies[3].extra.at("frameId").is_null());
    EXPECT_TRUE(copies[2].isDeleted);
    ASSERT_EQ(copies[1].groupIds.size(), 2u);
    EXPECT_EQ(copies[1].groupIds[0], copies[1].groupIds[1]);
    EXPECT_EQ(copies[2].groupIds[0], copies[1].groupIds[0]);
    EXPECT_NE(copies[1].groupIds[0], "g");
    EXPECT_NE(copy_elements(src)[1].groupIds[0], copies[1].groupIds[0]);

    const std::vector<DrawingElement> alone = copy_elements({src[1]});
    EXPECT_FALSE(alone[0].containerId);
    const std::vector<DrawingElement> arrow = copy_elements({element_with("a", R"({"startBinding":null,"boundElements":null})")});
    EXPECT_FALSE(arrow[0].extra.count("startBinding"));
    EXPECT_TRUE(arrow[0].extra.at("boundElements").is_null());
}

TEST(ElementCopy, DuplicateTakesBoundTextAlong) {
    std::vector<DrawingElement> list = {element_with("r"), element_with("t"), element_with("u"), element_with("v")};
    list[1].containerId = "r";
    list[3].containerId = "u";
    list[2].isDeleted = true;
    EXPECT_TRUE(selected_elements_to_duplicate(list, {}).empty());
    const auto taken = selected_elements_to_duplicate(list, {"r", "u"});
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].id, "r");
    EXPECT_EQ(taken[1].id, "t");
    EXPECT_EQ(taken[2].id, "v");
    EXPECT_EQ(selected_elements_to_duplicate(list, {"t"}).size(), 1u);
}

}  // namespace
}  // namespace tavrik
