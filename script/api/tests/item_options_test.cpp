// The checks shared by the functions that add something: options, titles, item keys and the
// size of shared data.

#include <gtest/gtest.h>

#include "script/api/item_options.h"
#include "script/api/test_app_run.h"
#include "script/run_script.h"
#include "script/vm.h"
#include "script/runtime/tests/runtime_test_util.h"

namespace tavrik::script::api {
namespace {

TEST(ItemOptions, KeysNameWhatAPluginAdds) {
    for (const char* good : {"a", "abcdefghijklmnopqrstuvwxyzabcdefghijklmn", "a1.b-c_d"}) {
        EXPECT_TRUE(check_item_key(good)) << good;
    }
    for (const char* bad : {"", "abcdefghijklmnopqrstuvwxyzabcdefghijklmno", "1a", "aB", "a b", "a/b", "café"}) {
        EXPECT_EQ(check_item_key(bad).error(),
                  "“" + std::string(bad) +
                      "” can't name what it adds: use lowercase letters, digits, - _ and ., starting with a letter")
            << bad;
    }
}

TEST(ItemOptions, PlainDataSizeCountsTextsAndEightForTheRest) {
    EXPECT_EQ(plain_data_size(PlainData(ValueMap{{"ab", PlainData("xyz")}})), 13u);
    EXPECT_EQ(plain_data_size(PlainData(ValueList{PlainData(true), PlainData(std::int64_t{3})})), 24u);
    EXPECT_EQ(plain_data_size(PlainData("")), 0u);
    EXPECT_EQ(plain_data_size(PlainData(ValueMap{})), 8u);
}

TEST(ItemOptions, OptionsTitlesAndFlags) {
    ValueMap title_only{{"title", PlainData("   ")}};
    EXPECT_EQ(read_title(title_only, "a panel").error(), "a panel needs a title");
    EXPECT_EQ(read_title(ValueMap{{"title", PlainData(std::int64_t{3})}}, "a panel").error(), "its title is text");
    EXPECT_EQ(*read_title(ValueMap{{"title", PlainData(" Hi ")}}, "a panel"), " Hi ");
    EXPECT_EQ(read_title(ValueMap{}, "a tab").error(), "a tab needs a title");
    EXPECT_FALSE(read_text_option(ValueMap{}, "icon")->has_value());
    EXPECT_EQ(**read_text_option(ValueMap{{"icon", PlainData("")}}, "icon"), "");
    EXPECT_EQ(read_text_option(ValueMap{{"icon", PlainData(ValueList{})}}, "icon").error(), "its icon is text");
    EXPECT_FALSE(*read_flag_option(ValueMap{}, "wide"));
    EXPECT_EQ(read_flag_option(ValueMap{{"wide", PlainData("yes")}}, "wide").error(), "its wide is true or false");

    // read_options reads script values: a text is its title, keys are checked in byte order.
    auto compiled = script::testing::compile_text(R"(pub fn main() { [ "Tasks", #{ zeta: 1, alpha: 2 }, 5, #{} ] })");
    Vm vm(compiled.unit, compiled.context);
    CallResult r = vm.call(*vm.function("main"), {});
    ASSERT_TRUE(r.ok);
    const auto& items = static_cast<const ListObj*>(r.value.obj())->items;
    const std::string_view allowed[] = {"title", "icon", "wide"};
    Result<ValueMap> titled = read_options(vm, "a panel", items[0], allowed);
    ASSERT_TRUE(titled);
    EXPECT_EQ(*titled->at("title").as_text(), "Tasks");
    EXPECT_EQ(read_options(vm, "a panel", items[1], allowed).error(), "a panel has no option “alpha”");
    EXPECT_EQ(read_options(vm, "a panel", items[2], allowed).error(), "a panel is given its title, or an object of options");
    EXPECT_TRUE(read_options(vm, "a panel", items[3], allowed));
    EXPECT_EQ(read_options(vm, "a menu item", items[0], std::span<const std::string_view>{}).error(),
              "a menu item has no option “title”");
}

}  // namespace
}  // namespace tavrik::script::api
