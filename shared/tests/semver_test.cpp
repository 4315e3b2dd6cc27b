#include "shared/semver.h"

#include <gtest/gtest.h>

using namespace tavrik;

TEST(SemVer, ParsesVersions) {
    auto v = parse_version("1.2.3-alpha.1+build.05");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(v->major, 1u);
    EXPECT_EQ(v->patch, 3u);
    EXPECT_EQ(v->pre, "alpha.1");
    EXPECT_EQ(v->build, "build.05");
    EXPECT_EQ(format_version(*v), "1.2.3-alpha.1+build.05");
    EXPECT_TRUE(parse_version("18446744073709551615.0.0").ok());
    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.3+",
                            "v1.2.3", " 1.2.3", "1.2.3 ", "18446744073709551616.0.0", "1.2.3-a_b"})
        EXPECT_FALSE(parse_version(bad).ok()) << bad;
    EXPECT_EQ(parse_version("1.2").error(), "unexpected end of input after minor version number, expected '.'");
}

TEST(SemVer, OrdersByPrecedence) {
    const char* ascending[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
                               "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "2.0.0", "2.1.0", "2.1.1"};
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i)
        EXPECT_TRUE(compare_versions(*parse_version(ascending[i]), *parse_version(ascending[i + 1])) < 0) << ascending[i];
    EXPECT_TRUE(compare_versions(*parse_version("1.0.0+a"), *parse_version("1.0.0+b")) == 0);
}

TEST(SemVer, RequirementsMatch) {
    struct Row { const char* req; const char* version; bool matches; };
    const Row rows[] = {
        {"1.0", "1.0.0", true},       {"1.0", "1.9.0", true},       {"1.0", "2.0.0", false},
        {"^0.2.3", "0.2.9", true},    {"^0.2.3", "0.3.0", false},   {"0.0.3", "0.0.4", false},
        {"~1.2", "1.2.9", true},      {"~1.2", "1.3.0", false},     {"~1.2.3", "1.2.2", false},
        {">=1.2, <1.5", "1.4.9", true}, {">=1.2, <1.5", "1.5.0", false}, {"=1.0.0", "1.0.1", false},
        {"1.*", "1.7.0", true},       {"1.x", "2.0.0", false},      {"*", "9.9.9", true},
        {">1", "1.9.0", false},       {">1", "2.0.0", true},        {"<=1.2", "1.2.7", true},
        {"1.0.0", "1.0.1-alpha", false}, {">=1.0.0-alpha", "1.0.0-beta", true}, {"2", "1.0.0", false},
        {"^1.0.0", "1.0.0", true},    {"0", "0.9.0", true},
    };
    for (const auto& r : rows) {
        auto req = parse_version_req(r.req);
        ASSERT_TRUE(req.ok()) << r.req << ": " << req.error();
        EXPECT_EQ(version_matches(*req, *parse_version(r.version)), r.matches) << r.req << " vs " << r.version;
    }
    for (const char* bad : {"", "abc", ">= ", "1.0,", "1.0.0-", "^1.2.x.3", "1.2 3", ">*"})
        EXPECT_FALSE(parse_version_req(bad).ok()) << bad;
}
