#include "core/vault/link_target.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

TEST(LinkTarget, LinkKeyOf) {
    EXPECT_EQ(link_key_of("Notes/Plan.MD"), "plan");
    EXPECT_EQ(link_key_of("pics/Logo.PNG"), "logo.png");
    EXPECT_EQ(link_key_of("a/.."), "");
    EXPECT_EQ(link_key_of("\xC3\x89t\xC3\xA9.md"), "\xC3\xA9t\xC3\xA9");  // Été -> été
    EXPECT_EQ(link_key_of("x/.gitignore"), ".gitignore");
}

TEST(LinkTarget, Mentions) {
    EXPECT_TRUE(link_target_mentions("Plan%20A", "plan a"));
    EXPECT_TRUE(link_target_mentions("x", ""));
    EXPECT_TRUE(link_target_mentions("images/LOGO.png%20", "logo.png"));
    EXPECT_FALSE(link_target_mentions("plan", "plan a"));
    EXPECT_TRUE(link_target_mentions("100%", "100%"));  // an escape that is not one stays
}

TEST(LinkTarget, Rewrite) {
    struct Case {
        const char* name;
        const char* target;
        const char* old_path;
        const char* new_path;
        LinkTargetKind kind;
        std::optional<std::string> result;
    };
    const Case cases[] = {
        {"named without extension", "Plan", "/vault/Plan.md", "/vault/Archive/Plan 2.md",
         LinkTargetKind::markdown, "Plan%202"},
        {"two matching parts keep the new case", "projects/plan.md", "/vault/Projects/Plan.md",
         "/vault/Done/Plan.md", LinkTargetKind::markdown, "Done/Plan.md"},
        {"other file", "Other", "/vault/Plan.md", "/vault/X.md", LinkTargetKind::markdown,
         std::nullopt},
        {"new path shorter than the matched tail", "vault/a/Plan.md", "/vault/a/Plan.md", "Plan.md",
         LinkTargetKind::markdown, std::nullopt},
        {"decoded target, parts before the tail kept", "..%2Fsub/My%20Plan.md",
         "/vault/sub/My Plan.md", "/vault/sub/Our Plan.md", LinkTargetKind::markdown,
         "../sub/Our%20Plan.md"},
        {"backslashes split parts", "sub\\Plan", "/vault/sub/Plan.md", "/vault/other/Plan.md",
         LinkTargetKind::wiki, "other/Plan"},
        {"wiki cannot hold a hash", "Plan", "/vault/Plan.md", "/vault/Plan #2.md",
         LinkTargetKind::wiki, std::nullopt},
        {"angle destination keeps blanks", "Plan.md", "/vault/Plan.md", "/vault/A <b>.md",
         LinkTargetKind::markdown_angle, "A <b%3E.md"},
        {"attachment by full name", "pics/logo.png", "/vault/pics/logo.png", "/vault/img/logo.png",
         LinkTargetKind::markdown, "img/logo.png"},
        {"empty old path", "x", "", "/vault/x.md", LinkTargetKind::markdown, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rewrite_link_target(c.target, c.old_path, c.new_path, c.kind), c.result) << c.name;
    }
}

TEST(LinkTarget, UnreferencedAttachments) {
    const VaultTreeNode logo{"logo.png", "/v/pics/logo.png", std::nullopt};
    EXPECT_TRUE(is_unreferenced({"Other.md", "notes/plan"}, {"no mention here"})(logo));
    EXPECT_FALSE(is_unreferenced({"Other.md", "Logo.PNG"}, {})(logo));
    EXPECT_FALSE(is_unreferenced({"images/logo.png%20"}, {})(logo));
    EXPECT_FALSE(is_unreferenced({}, {"see logo.png"})(logo));
}

std::vector<FilterProperty> sample_front_matter(std::string_view text) {
    // Stand-in reader: "key=text" or "key=[a,b]" per line; "key={...}" is another shape.
    std::vector<FilterProperty> out;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        FilterProperty p;
        p.key = std::string(line.substr(0, eq));
        std::string_view v = line.substr(eq + 1);
        if (!v.empty() && v.front() == '[') {
            p.shape = FilterProperty::Shape::list;
            v = v.substr(1, v.size() - 2);
            std::size_t s = 0;
            while (s <= v.size()) {
                std::size_t c = v.find(',', s);
                if (c == std::string_view::npos) c = v.size();
                p.items.emplace_back(v.substr(s, c - s));
                s = c + 1;
            }
        } else if (!v.empty() && v.front() == '{') {
            p.shape = FilterProperty::Shape::other;
        } else {
            p.shape = FilterProperty::Shape::text;
            p.text = std::string(v);
        }
        out.push_back(std::move(p));
    }
    return out;
}

TEST(LinkTarget, PropertyMatches) {
    struct Case {
        const char* name;
        PropertyMatches filter;
        std::optional<std::string> front_matter;
        bool match;
    };
    auto f = [](const char* key, std::optional<std::string> value, std::optional<double> number) {
        return property_matches(key, std::move(value), number, sample_front_matter);
    };
    const Case cases[] = {
        {"quoted text, key case folded", f("STATUS", "done", {}), "status= \"Done\" ", true},
        {"list item", f("status", "done", {}), "status=[open,DONE]", true},
        {"number", f("count", "3", 3.0), "count=3.0", true},
        {"number with plus", f("count", "3", 3.0), "count=+3", true},
        {"number in a list", f("n", "3", 3.0), "n=[x,3e0]", true},
        {"not a number", f("count", "3", 3.0), "count=3x", false},
        {"no wanted value", f("status", {}, {}), "status={a}", true},
        {"other shape", f("status", "a", {}), "status={a}", false},
        {"first property only", f("k", "b", {}), "k=a\nK=b", false},
        {"upper-case wanted never matches", f("k", "Done", {}), "k=Done", false},
        {"missing property", f("x", {}, {}), "k=a", false},
        {"no front matter kept", f("k", {}, {}), std::nullopt, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.filter(c.front_matter), c.match) << c.name;
}

}  // namespace
}  // namespace tavrik
