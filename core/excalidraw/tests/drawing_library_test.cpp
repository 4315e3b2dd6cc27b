#include "core/excalidraw/drawing_library.h"

#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

std::string rectangles(std::size_t n, bool deleted = false) {
    std::string out = "[";
    for (std::size_t i = 0; i < n; ++i) {
        if (i) out += ",";
        out += std::string(R"({"type":"rectangle","id":"r)") + std::to_string(i) + "\"" +
               (deleted ? R"(,"isDeleted":true})" : "}");
    }
    return out + "]";
}

std::vector<std::string> names(const Result<std::vector<DrawingLibraryItem>>& r) {
    std::vector<std::string> out;
    if (r.ok())
        for (const DrawingLibraryItem& item : *r) out.push_back(item.name);
    return out;
}

TEST(DrawingLibrary, FormsAndErrors) {
    const std::string kNoItems = "this isn't an Excalidraw library: it has no libraryItems";
    EXPECT_TRUE(read_drawing_library(R"({"libraryItems": []})")->empty());
    EXPECT_EQ(read_drawing_library("{}").error(), kNoItems);
    EXPECT_EQ(read_drawing_library("[]").error(), kNoItems);
    EXPECT_EQ(read_drawing_library(R"({"other":1})").error(), kNoItems);
    EXPECT_TRUE(read_drawing_library(R"({"libraryItems": [)").error().starts_with("this isn't an Excalidraw library: "));
    EXPECT_EQ(names(read_drawing_library(R"({"libraryItems":"none","library":[)" + rectangles(1) + "]}")),
              (std::vector<std::string>{"Item 1"}));
}

TEST(DrawingLibrary, ItemsKeptNamedAndFiltered) {
    const std::string text = R"({"libraryItems":[)"
                             R"({"name":"   ","elements":)" + rectangles(1) + "}," +
                             R"({"name":"empty","elements":[]},)"
                             R"({"name":" padded ","elements":)" + rectangles(2) + "}," +
                             R"({"name":"gone","elements":)" + rectangles(1, true) + "}," +
                             R"({"name":"most","elements":)" + rectangles(2000) + "}," +
                             R"({"name":"too many","elements":)" + rectangles(2001) + "}," +
                             R"(7,{"elements":[{"id":"no type"},{"type":"ellipse"}]}]})";
    Result<std::vector<DrawingLibraryItem>> r = read_drawing_library(text);
    EXPECT_EQ(names(r), (std::vector<std::string>{"Item 1", " padded ", "most", "Item 4"}));
    EXPECT_EQ((*r)[3].elements.size(), 1u);
    EXPECT_EQ(names(read_drawing_library(R"({"library":[)" + rectangles(1) + ",[]," + rectangles(1) + "]}")),
              (std::vector<std::string>{"Item 1", "Item 2"}));
}

TEST(DrawingLibrary, DrawingPaths) {
    for (const char* yes : {"Sketch.excalidraw", "Notes/Sketch.EXCALIDRAW", "a.ExCaLiDrAw"}) EXPECT_TRUE(is_drawing_path(yes)) << yes;
    for (const char* no : {".excalidraw", "Sketch.excalidraw.bak", "excalidraw", "Sketch.excalidrawlib", "..", "/", ""})
        EXPECT_FALSE(is_drawing_path(no)) << no;
}

}  // namespace
}  // namespace tavrik

namespace tavrik {
namespace {

TEST(DrawingLibrary, TheStampsFixture) {
    std::ifstream in("core/excalidraw/tests/data/stamps.excalidrawlib", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Result<std::vector<DrawingLibraryItem>> r = read_drawing_library(text);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(names(r), (std::vector<std::string>{"Labelled box", "Item 2"}));
    EXPECT_EQ((*r)[0].elements[1].containerId, "b");  // ids as written: copies renew them
}

}  // namespace
}  // namespace tavrik
