#include "plugin/settings/plugin_setting.h"

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

RawSetting raw(std::string key, std::string type, std::string label = "L") {
    RawSetting r;
    r.key = std::move(key);
    r.type = std::move(type);
    r.label = std::move(label);
    return r;
}

std::string problem(const RawSetting& r) {
    auto s = check_settings(r);
    return s.ok() ? std::string("ok") : s.error();
}

RawOption plain(Value v) { return RawOption{std::move(v)}; }

}  // namespace

TEST(PluginSetting, EntryProblemsInStepOrder) {
    struct Row { const char* name; RawSetting setting; std::string problem; };
    auto with = [](RawSetting r, auto change) { change(r); return r; };
    std::vector<Row> rows = {
        {"128-byte key", raw(std::string(128, 'k'), "switch"), "ok"},
        {"129-byte key", raw(std::string(129, 'k'), "switch"),
         "setting “" + std::string(129, 'k') + "”: its key takes letters, digits, _, - and ."},
        {"mixed key", raw("Font.Size-2_x", "switch"), "ok"},
        {"empty key", raw("", "switch"), "setting “”: its key takes letters, digits, _, - and ."},
        {"key with space", raw("a b", "switch"), "setting “a b”: its key takes letters, digits, _, - and ."},
        {"blank label first", raw("k", "nope", "  "), "setting “k”: its label is empty"},
        {"type case", raw("k", "Number"),
         "setting “k”: there's no type “Number”: switch, number, text, choice, multichoice, list, color, note or folder"},
        {"min on text", with(raw("k", "text"), [](RawSetting& r) { r.min = 1; }), "setting “k”: “min” doesn't go with a text"},
        {"integer false on text", with(raw("k", "text"), [](RawSetting& r) { r.integer = false; }),
         "setting “k”: “integer” doesn't go with a text"},
        {"suggest on list", with(raw("k", "list"), [](RawSetting& r) { r.suggest = true; }), "ok"},
        {"placeholder before options", with(raw("k", "number"), [](RawSetting& r) { r.options = std::vector<RawOption>{}; r.placeholder = "p"; }),
         "setting “k”: “placeholder” doesn't go with a number"},
        {"min equals max", with(raw("k", "number"), [](RawSetting& r) { r.min = 5; r.max = 5; }),
         "setting “k”: min has to be below max, and step above 0"},
        {"zero step", with(raw("k", "number"), [](RawSetting& r) { r.step = 0; }),
         "setting “k”: min has to be below max, and step above 0"},
        {"half step of whole", with(raw("k", "number"), [](RawSetting& r) { r.integer = true; r.step = 0.5; }),
         "setting “k”: a whole number's min, max and step are whole numbers too"},
        {"whole beyond 64 bits", with(raw("k", "number"), [](RawSetting& r) { r.integer = true; r.max = 1e300; }),
         "setting “k”: a whole number's min, max and step are whole numbers too"},
        {"bad number style", with(raw("k", "number"), [](RawSetting& r) { r.style = "dial"; }),
         "setting “k”: a number's style is stepper, slider or field, not “dial”"},
        {"same option value", with(raw("k", "choice"), [](RawSetting& r) { r.options = std::vector<RawOption>{plain(1), plain(1.0)}; }),
         "setting “k”: two options have the same value"},
        {"one and text one", with(raw("k", "choice"), [](RawSetting& r) { r.options = std::vector<RawOption>{plain(1), plain("1")}; }), "ok"},
        {"list option", with(raw("k", "choice"), [](RawSetting& r) { r.options = std::vector<RawOption>{plain(ValueList{})}; }),
         "setting “k”: an option's value is text, a number, or true or false"},
        {"no options", with(raw("k", "choice"), [](RawSetting& r) { r.options = std::vector<RawOption>{}; }),
         "setting “k”: it needs at least one option"},
        {"choice without options", raw("k", "choice"), "setting “k”: a choice needs its options"},
        {"multichoice without options", raw("k", "multichoice"), "setting “k”: a multichoice needs its options"},
        {"bad choice style", with(raw("k", "choice"), [](RawSetting& r) { r.options = std::vector<RawOption>{plain(1)}; r.style = "x"; }),
         "setting “k”: a choice's style is dropdown or segmented, not “x”"},
        {"default does not fit", with(raw("volume", "number"), [](RawSetting& r) { r.max = 100; r.default_value = Value(101); }),
         "setting “volume”: its default doesn't fit: “volume” takes a number from 0 to 100"},
    };
    auto segmented = [](int n) {
        RawSetting r = raw("k", "choice");
        std::vector<RawOption> o;
        for (int i = 0; i < n; ++i) o.push_back(plain(i));
        r.options = o;
        r.style = "segmented";
        return r;
    };
    rows.push_back({"5 segments", segmented(5), "ok"});
    rows.push_back({"6 segments", segmented(6), "setting “k”: a segmented choice has at most 5 options; use a dropdown"});
    auto multi = [](std::optional<std::uint64_t> min, std::optional<std::uint64_t> max) {
        RawSetting r = raw("k", "multichoice");
        r.options = std::vector<RawOption>{plain("a"), plain("b"), plain("c")};
        r.min_selected = min;
        r.max_selected = max;
        return r;
    };
    const std::string fit = "setting “k”: min_selected and max_selected have to fit its 3 options";
    rows.push_back({"max 0", multi(std::nullopt, 0), fit});
    rows.push_back({"max 4", multi(std::nullopt, 4), fit});
    rows.push_back({"min 3 max 2", multi(3, 2), fit});
    for (const auto& r : rows) EXPECT_EQ(problem(r.setting), r.problem) << r.name;
}

TEST(PluginSetting, KindDataAndImpliedDefaults) {
    auto number = [](std::optional<double> min, std::optional<double> max, bool integer) {
        RawSetting r = raw("n", "number");
        r.min = min;
        r.max = max;
        if (integer) r.integer = true;
        return check_settings(r).value();
    };
    PluginSetting plainn = number(std::nullopt, std::nullopt, false);
    const auto& n = std::get<NumberSetting>(plainn.kind);
    EXPECT_EQ(n.min, 0);
    EXPECT_EQ(n.max, 1000000);
    EXPECT_EQ(n.step, 1);
    EXPECT_EQ(plainn.default_value, Value(0.0));
    EXPECT_EQ(number(5, 10, false).default_value, Value(5.0));
    EXPECT_EQ(number(-10, -5, false).default_value, Value(-10.0));
    EXPECT_EQ(number(std::nullopt, std::nullopt, true).default_value, Value(0));

    RawSetting text = raw("t", "text");
    text.max_length = 20000;
    EXPECT_EQ(std::get<TextSetting>(check_settings(text)->kind).max_length, 10000u);
    RawSetting list = raw("l", "list");
    list.max_items = 5000;
    EXPECT_EQ(std::get<ListSetting>(check_settings(list)->kind).max_items, 1000u);

    RawSetting multi = raw("m", "multichoice");
    multi.options = std::vector<RawOption>{plain("a"), plain("b"), plain("c")};
    multi.min_selected = 2;
    EXPECT_EQ(check_settings(multi)->default_value, Value(ValueList{"a", "b"}));

    RawSetting choice = raw("c", "choice");
    choice.options = std::vector<RawOption>{plain(true), RawOption{RawChoice{2.5, "  ", " d "}}, plain(2.0)};
    auto c = check_settings(choice);
    ASSERT_TRUE(c.ok());
    const auto& opts = std::get<ChoiceSetting>(c->kind).options;
    EXPECT_EQ(opts[0].label, "Yes");
    EXPECT_EQ(opts[1].label, "2.5");
    EXPECT_EQ(opts[1].description, "d");
    EXPECT_EQ(opts[2].label, "2");
    EXPECT_EQ(c->default_value, Value(true));

    RawSetting labelled = raw("x", "switch", "  Label ");
    labelled.description = " d ";
    auto s = check_settings(labelled);
    EXPECT_EQ(s->label, "Label");
    EXPECT_EQ(s->description, "d");
    EXPECT_EQ(s->default_value, Value(false));
}

TEST(PluginSetting, ValueChecksByKind) {
    auto setting = [](RawSetting r) { return check_settings(r).value(); };
    RawSetting color = raw("c", "color");
    color.default_value = Value("#88C0D0");
    EXPECT_EQ(setting(color).default_value, Value("#88c0d0"));
    PluginSetting c = setting(raw("c", "color"));
    EXPECT_TRUE(check_setting_value(c, Value("#abc")).ok());
    EXPECT_EQ(check_setting_value(c, Value("#88c0d080")).error(), "“c” takes a color like #88c0d0");
    RawSetting alpha = raw("c", "color");
    alpha.alpha = true;
    EXPECT_TRUE(check_setting_value(setting(alpha), Value("#88c0d080")).ok());

    RawSetting choice = raw("ch", "choice");
    choice.options = std::vector<RawOption>{plain(1), plain("b")};
    PluginSetting ch = setting(choice);
    auto kept = check_setting_value(ch, Value(1.0));
    ASSERT_TRUE(kept.ok());
    EXPECT_EQ(kept.value(), Value(1));
    EXPECT_EQ(check_setting_value(ch, Value("c")).error(), "“ch” takes one of: 1, b");

    RawSetting multi = raw("m", "multichoice");
    multi.options = std::vector<RawOption>{plain("a"), plain("b"), plain("c")};
    multi.max_selected = 2;
    PluginSetting m = setting(multi);
    EXPECT_EQ(check_setting_value(m, Value(ValueList{"b", "a"})).value(), Value(ValueList{"b", "a"}));
    EXPECT_EQ(check_setting_value(m, Value(ValueList{"a", "a"})).error(), "“m” takes 0 to 2 of: a, b, c");
    EXPECT_FALSE(check_setting_value(m, Value(ValueList{"a", "b", "c"})).ok());

    PluginSetting text = setting(raw("t", "text"));
    EXPECT_FALSE(check_setting_value(text, Value("a\nb")).ok());
    EXPECT_TRUE(check_setting_value(text, Value("a\rb")).ok());
    RawSetting short_text = raw("t", "text");
    short_text.max_length = 3;
    EXPECT_TRUE(check_setting_value(setting(short_text), Value("ééé")).ok());
    EXPECT_EQ(check_setting_value(setting(short_text), Value("éééé")).error(), "“t” takes one line of text, up to 3 characters");

    PluginSetting list = setting(raw("l", "list"));
    EXPECT_TRUE(check_setting_value(list, Value(ValueList(100, Value("x")))).ok());
    EXPECT_EQ(check_setting_value(list, Value(ValueList(101, Value("x")))).error(), "“l” takes up to 100 lines of text");
    EXPECT_FALSE(check_setting_value(list, Value(ValueList{" "})).ok());

    RawSetting whole = raw("w", "number");
    whole.integer = true;
    whole.min = 0;
    whole.max = 10;
    PluginSetting w = setting(whole);
    EXPECT_EQ(check_setting_value(w, Value(3.0)).value(), Value(3));
    EXPECT_EQ(check_setting_value(w, Value(2.5)).error(), "“w” takes a whole number from 0 to 10");
    RawSetting half = raw("h", "number");
    half.min = 0.5;
    EXPECT_EQ(check_setting_value(setting(half), Value(0)).error(), "“h” takes a number from 0.5 to 1000000");

    PluginSetting note = setting(raw("n", "note"));
    EXPECT_TRUE(check_setting_value(note, Value("")).ok());
    EXPECT_TRUE(check_setting_value(note, Value("a/b.md")).ok());
    EXPECT_EQ(check_setting_value(note, Value("../x.md")).error(), "“n” takes a note's path in the vault");
    EXPECT_EQ(check_setting_value(setting(raw("s", "switch")), Value(1)).error(), "“s” takes on or off (true or false)");
}

TEST(PluginSetting, VisibleIf) {
    auto s = [](std::string key, std::string type, std::optional<std::string> visible_if = std::nullopt) {
        RawSetting r = raw(std::move(key), std::move(type));
        if (type == "choice") r.options = std::vector<RawOption>{plain(1)};
        r.visible_if = std::move(visible_if);
        return check_settings(r).value();
    };
    std::vector<PluginSetting> kept{s("a", "text", "later"), s("self", "switch", "self"), s("t", "text", "a"),
                                    s("later", "switch")};
    EXPECT_EQ(check_visible_if(kept[0], kept), std::nullopt);
    EXPECT_EQ(check_visible_if(kept[1], kept), "setting “self”: visible_if names “self”, which isn't one of its switches");
    EXPECT_EQ(check_visible_if(kept[2], kept), "setting “t”: visible_if names “a”, which isn't one of its switches");
    EXPECT_EQ(check_visible_if(s("x", "text", "none"), kept), "setting “x”: visible_if names “none”, which isn't one of its switches");
}
