#include "plugin/package_list.h"

#include <gtest/gtest.h>

using namespace tavrik;

namespace {
const std::string kDigest(64, 'a');
}

TEST(PackageList, ReadsTheFileLines) {
    const std::string head = "tavrik-package 1\nid a.b\nversion 1.2.0-beta\n";
    auto lf = parse_package_list(head + kDigest + " 12 plugin.toml\n\n" + kDigest + " +7 icons/my icon.svg\n" + kDigest + " 0 ");
    ASSERT_TRUE(lf.ok()) << lf.error();
    EXPECT_EQ(lf->id, "a.b");
    EXPECT_EQ(lf->version, "1.2.0-beta");
    EXPECT_EQ(lf->files, (std::vector<PackageEntry>{{kDigest, 12, "plugin.toml"}, {kDigest, 7, "icons/my icon.svg"}, {kDigest, 0, ""}}));

    auto crlf = parse_package_list("tavrik-package 1\r\nid a.b\r\nversion 1.2.0-beta\r\n" + kDigest + " 12 plugin.toml\r\n");
    ASSERT_TRUE(crlf.ok());
    EXPECT_EQ(crlf->files.size(), 1u);
    EXPECT_EQ(crlf->files[0].path, "plugin.toml");
    EXPECT_EQ(parse_package_list("tavrik-package 1\nid \nversion \n")->id, "");
}

TEST(PackageList, TheFirstFaultIsTheError) {
    struct Case {
        std::string text;
        std::string error;
    } cases[] = {
        {"", "its list isn't one tavrik knows (another version of the packer?)"},
        {"tavrik-package 2\nid a.b\n", "its list isn't one tavrik knows (another version of the packer?)"},
        {" tavrik-package 1\n", "its list isn't one tavrik knows (another version of the packer?)"},
        {"tavrik-package 1", "its list doesn't say which plugin it's for"},
        {"tavrik-package 1\n\nid a.b\nversion 1\n", "its list doesn't say which plugin it's for"},
        {"tavrik-package 1\nid a.b\nversion", "its list doesn't say which version it is"},
        {"tavrik-package 1\nid a.b\n", "its list doesn't say which version it is"},
        {"tavrik-package 1\nid a.b\nversion 1\nabc plugin.toml\n", "its list has a line tavrik can't read: “abc plugin.toml”"},
        {"tavrik-package 1\nid a.b\nversion 1\nabc -3 x\n", "its list has a size that isn't one: “-3”"},
        {"tavrik-package 1\nid a.b\nversion 1\nabc + x\n", "its list has a size that isn't one: “+”"},
        {"tavrik-package 1\nid a.b\nversion 1\nabc  x\n", "its list has a size that isn't one: “”"},
        {"tavrik-package 1\nid a.b\nversion 1\nabc 18446744073709551616 x\n",
         "its list has a size that isn't one: “18446744073709551616”"},
    };
    for (const auto& c : cases) {
        auto r = parse_package_list(c.text);
        ASSERT_FALSE(r.ok()) << c.text;
        EXPECT_EQ(r.error(), c.error) << c.text;
    }
    EXPECT_EQ(parse_package_list("tavrik-package 1\nid a.b\nversion 1\nabc 18446744073709551615 x\n")->files[0].size,
              18446744073709551615ull);
}
