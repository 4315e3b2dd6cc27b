#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/icon_pictures.h"

namespace tavrik {
namespace {

TEST(IconNames, TableOrderNamesAndVariants) {
    ASSERT_EQ(ALL_ICONS.size(), 109u);
    EXPECT_EQ(ALL_ICONS.front(), Icon(IconKind::Plus));
    EXPECT_EQ(ALL_ICONS.back(), Icon(IconKind::FileArchive));
    EXPECT_EQ(static_cast<int>(IconKind::Named), 109);
    const std::vector<std::pair<IconKind, std::string_view>> rows = {
        {IconKind::Plus, "plus"},          {IconKind::PanelRight, "panel-right"},
        {IconKind::Attachment, "attachment"}, {IconKind::Bell, "bell"},
        {IconKind::BellOff, "bell-off"},   {IconKind::StarOn, "star-on"},
        {IconKind::SelectAll, "select-all"}, {IconKind::TextColor, "text-color"},
        {IconKind::Cloud, "cloud"},        {IconKind::FileArchive, "file-archive"},
    };
    for (const auto& [kind, name] : rows) {
        EXPECT_EQ(icon_name(Icon(kind)), name);
        EXPECT_EQ(icon_from_name(name), Icon(kind)) << name;
    }
    std::set<std::string_view> seen;
    for (Icon icon : ALL_ICONS) {
        const std::string_view name = icon_name(icon);
        EXPECT_TRUE(seen.insert(name).second) << name;
        EXPECT_EQ(icon_from_name(name), icon);
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return (c >= 'a' && c <= 'z') || c == '-'; }));
    }
    EXPECT_EQ(icon_name(Icon{}), "");
}

TEST(IconNames, ExactAndForgivingReaders) {
    struct Row {
        std::string_view text;
        std::optional<Icon> exact;
        std::optional<Icon> forgiving;
    };
    const Icon plus(IconKind::Plus), select_all(IconKind::SelectAll);
    const std::vector<Row> rows = {
        {"plus", plus, plus},
        {"Plus", std::nullopt, plus},
        {"  plus\t", std::nullopt, plus},
        {"\u00a0plus\u2003", std::nullopt, plus},  // Unicode white space
        {"", std::nullopt, std::nullopt},
        {" \t\n ", std::nullopt, std::nullopt},
        {"select all", std::nullopt, select_all},
        {"SELECT_ALL", std::nullopt, select_all},
        {"Select-All", std::nullopt, select_all},
        {"no-such-icon", std::nullopt, std::nullopt},
        {"plus ", std::nullopt, plus},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(icon_from_name(r.text), r.exact) << r.text;
        EXPECT_EQ(parse_icon_value(r.text), r.forgiving) << r.text;
    }
}

TEST(IconRegistry, RegistersUpdatesAndKeepsNumbers) {
    const std::size_t before = custom_icon_count();
    EXPECT_EQ(register_custom_icon("trash", Icon(IconKind::Attachment)), Icon(IconKind::Trash));
    EXPECT_EQ(custom_icon_count(), before);

    const Icon first = register_custom_icon("folder-projects", Icon(IconKind::Folder));
    ASSERT_TRUE(first.is_named());
    const Icon again = register_custom_icon("folder-projects", Icon(IconKind::Attachment));
    EXPECT_EQ(again, first);
    EXPECT_EQ(custom_icon_fallback(first.custom), Icon(IconKind::Attachment));
    EXPECT_EQ(icon_name(first), "folder-projects");
    EXPECT_EQ(icon_from_name("folder-projects"), first);

    const Icon chained = register_custom_icon("demo.chart", first);
    EXPECT_EQ(custom_icon_fallback(chained.custom), Icon(IconKind::Attachment));

    // A custom name with capitals is found only as typed.
    const Icon caps = register_custom_icon("My Icon", Icon(IconKind::Plugin));
    EXPECT_EQ(parse_icon_value("My Icon"), caps);
    EXPECT_EQ(parse_icon_value("my-icon"), std::nullopt);
}

TEST(IconRegistry, EightThreadsAgreeOnEveryNumber) {
    constexpr int threads = 8, names = 300;
    std::vector<std::vector<Icon>> got(threads, std::vector<Icon>(names));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([t, &got] {
            for (int i = 0; i < names; ++i) {
                // Each thread walks the names in its own order and mixes in look-ups.
                const int n = (i * 7 + t * 37) % names;  // 7 is prime to 300: a permutation
                const std::string name = "racer." + std::to_string(n);
                got[t][n] = register_custom_icon(name, t % 2 ? Icon(IconKind::Folder) : Icon(IconKind::File));
                EXPECT_EQ(icon_from_name(name), got[t][n]);
                EXPECT_EQ(icon_name(got[t][n]), name);
                EXPECT_EQ(icon_from_name("plus"), Icon(IconKind::Plus));
            }
        });
    }
    for (std::thread& th : pool) th.join();
    std::set<std::uint32_t> indexes;
    for (int n = 0; n < names; ++n) {
        for (int t = 1; t < threads; ++t) EXPECT_EQ(got[t][n], got[0][n]);
        EXPECT_TRUE(indexes.insert(got[0][n].custom).second);
    }
}

TEST(IconRegistry, CustomIconsListEachPictureOnceByName) {
    IconPack pack;
    EXPECT_TRUE(custom_icons(pack).empty());
    const Icon zeta = register_custom_icon("zeta.icon", Icon(IconKind::Plugin));
    const Icon alpha = register_custom_icon("alpha.icon", Icon(IconKind::Plugin));
    const Icon alphabet = register_custom_icon("alpha.iconset", Icon(IconKind::Plugin));
    pack.pictures[zeta] = PackPicture{};
    pack.pictures[alpha] = PackPicture{};
    pack.pictures[Icon(IconKind::Plus)] = PackPicture{};  // built in: not a custom icon
    set_custom_icon_picture(alpha.custom, StillIconPicture{});
    set_custom_icon_picture(alphabet.custom, StillIconPicture{});
    EXPECT_EQ(custom_icons(pack), (std::vector<Icon>{alpha, alphabet, zeta}));
    EXPECT_TRUE(remove_custom_icon_picture(alpha.custom));
    EXPECT_TRUE(remove_custom_icon_picture(alphabet.custom));
    EXPECT_FALSE(remove_custom_icon_picture(alphabet.custom));
}

TEST(IconKinds, EqualityAndHashCoverVariantAndIndex) {
    EXPECT_EQ(Icon(icon_plus, 5), Icon(IconKind::Plus));  // a built-in icon has no index
    EXPECT_NE(Icon::named(1), Icon::named(2));
    EXPECT_NE(std::hash<Icon>{}(Icon::named(1)), std::hash<Icon>{}(Icon::named(2)));
    EXPECT_FALSE(Icon{}.present());
}

}  // namespace
}  // namespace tavrik
