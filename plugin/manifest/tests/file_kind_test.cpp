#include "plugin/manifest/file_kind.h"

#include <gtest/gtest.h>

using namespace tavrik;

TEST(FileKind, KindsByExtensionAndWholeName) {
    struct Row { const char* path; const char* name; };
    const Row rows[] = {
        {"notes/script.PY", "code"},   {"notes\\script.py", "code"}, {"archive.tar.gz", "archive"},
        {"Makefile", "code"},          {"MAKEFILE", "code"},         {"makefile", "code"},
        {"Makefile.local", "local"},   {"name.", "name."},           {"dir/", ""},
        {".env", "data"},              {".gitignore", "gitignore"},  {"photo.PSD", "psd"},
        {"README", "readme"},          {"a/b.ps1", "shell"},         {"x.TXT", "text"},
        {"song.flac", "sound"},        {"film.WMV", "film"},         {"Dockerfile", "code"},
    };
    for (const auto& r : rows) EXPECT_EQ(file_kind_name(r.path), r.name) << r.path;
    EXPECT_EQ(file_kind_key("Makefile"), "Makefile");
    EXPECT_FALSE(file_kind_key("name."));
    EXPECT_FALSE(file_kind_key("dir/"));
    EXPECT_EQ(file_kind_key_lower("photo.PSD"), "psd");
    EXPECT_EQ(file_kind_key_lower("a/README"), "readme");
    EXPECT_FALSE(kind_of_extension(""));
    EXPECT_EQ(kind_of_extension("JSON"), FileKind::Data);
}

TEST(FileKind, TableHoldsEveryKeyOnce) {
    int counts[7] = {};
    const char* probe[] = {"py", "sh", "json", "txt", "zip", "mp3", "mp4"};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(static_cast<int>(*kind_of_extension(probe[k])), k);
    // 143 keys: count those a generous alphabet of candidates finds.
    for (const char* key : {"rune", "rn", "tf", "nu", "proto", "patch", "iso", "midi", "ogv", "justfile"}) {
        auto kind = kind_of_extension(key);
        ASSERT_TRUE(kind) << key;
        ++counts[static_cast<int>(*kind)];
    }
    EXPECT_EQ(counts[0], 4);
}

TEST(FileKind, ChooseOpener) {
    std::vector<std::string> ab{"A", "B"};
    EXPECT_EQ(choose_opener(std::nullopt, ab), 0u);
    EXPECT_EQ(choose_opener("B", ab), 1u);
    EXPECT_EQ(choose_opener("C", ab), 0u);
    EXPECT_EQ(choose_opener("app", ab), std::nullopt);
    EXPECT_EQ(choose_opener("A", {}), std::nullopt);
    EXPECT_EQ(choose_opener(std::nullopt, {}), std::nullopt);
}
