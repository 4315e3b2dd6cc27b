// The kinds of file offered an opener: built-in kinds always, then what plugins open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/frame/stages/file_kinds.h"

namespace tavrik {
namespace {

// "key: Title [label=value, ...]" per group, for one comparison per case.
std::vector<std::string> shown(const std::vector<OpenerGroup>& groups) {
    std::vector<std::string> out;
    for (const OpenerGroup& g : groups) {
        std::string line = g.key + ": " + g.title + " [";
        for (std::size_t i = 0; i < g.options.size(); ++i)
            line += (i ? ", " : "") + g.options[i].label + "=" + g.options[i].value;
        out.push_back(line + "]");
    }
    return out;
}

TEST(FileKindClass, BuiltInKindsFirstThenPluginOpeners) {
    const std::vector<std::string> builtin = {"code: Code files []", "shell: Shell scripts []",
                                              "data: Data files []", "text: Text files []"};
    struct Case {
        const char* name;
        std::vector<KindGroup> plugins;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no plugins: the built-in kinds still classify", {}, builtin},
        {"a plugin opening code joins the code group",
         {{"code", "Code files", {{"ann.view", "Viewer"}}}},
         {"code: Code files [Viewer=ann.view]", builtin[1], builtin[2], builtin[3]}},
        {"two plugins for text keep their order",
         {{"text", "Text files", {{"a.one", "One"}, {"b.two", "Two"}}}},
         {builtin[0], builtin[1], builtin[2], "text: Text files [One=a.one, Two=b.two]"}},
        {"other kinds and extensions follow the built-in ones",
         {{"sound", "Sounds", {{"ann.play", "Player"}}}, {"xyz", ".xyz files", {{"ann.x", "X"}}}},
         {builtin[0], builtin[1], builtin[2], builtin[3], "sound: Sounds [Player=ann.play]",
          "xyz: .xyz files [X=ann.x]"}},
    };
    for (const Case& c : cases) EXPECT_EQ(shown(file_kind_class(c.plugins)), c.expected) << c.name;
}

TEST(FileKindClass, ChosenOpenersReadTheGroups) {
    const std::vector<OpenerGroup> groups =
        file_kind_class(std::vector<KindGroup>{{"code", "Code files", {{"ann.view", "Viewer"}, {"b.ed", "Editor"}}}});
    const std::map<std::string, std::string, std::less<>> open_with = {{"code", "Editor"}, {"text", "Viewer"}};
    // Groups without options (shell, data, text here) choose nothing.
    EXPECT_EQ(chosen_openers(groups, open_with), (std::map<std::string, std::string>{{"code", "b.ed"}}));
}

}  // namespace
}  // namespace tavrik
