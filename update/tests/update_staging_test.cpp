// Staging a build: the download over a loopback HTTPS server, checked against its listed size
// and SHA-256, and the unpacking of archives made by Python's zipfile and `zip --symlinks`.
#include <gtest/gtest.h>
#include <sodium.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "shared/hex.h"
#include "shared/tests/outside_tools.h"
#include "update/tests/feed_server.h"
#include "update/tests/temp_files.h"
#include "update/update_staging.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

using testing_update::new_folder;
using testing_update::read_all;
using testing_update::write_all;

using testing_update::sha256_hex_of;

constexpr std::uint64_t kTestLimit = 1 << 20;

struct Unpacking : ::testing::Test {
    stdfs::path dir;
    stdfs::path program;  // the running program's canonical path
    void SetUp() override {
        if (std::system("command -v zip >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("zip makes the link archive");
        dir = new_folder("tavrik-unpack");
        ASSERT_FALSE(dir.empty());
        program = dir / "bin" / "tavrik";
        write_all(program, "old");
        const std::string make = "python3 update/tests/tools/make_archives.py '" + (dir / "zips").string() + "' " +
                                 std::to_string(kTestLimit);
        ASSERT_EQ(std::system(make.c_str()), 0) << make;
    }
    void TearDown() override {
        std::error_code ec;
        stdfs::remove_all(dir, ec);
    }
    Result<stdfs::path> unpack(const char* zip) { return unpack_update(program, dir / "zips" / zip, kTestLimit); }
    stdfs::path unpacked() const { return dir / "bin" / ".tavrik-update" / "new"; }
};

TEST_F(Unpacking, TakesFilesAndFoldersAndLeavesOutMacFolderAndLinks) {
    write_all(unpacked() / "left-from-before", "x");
    Result<stdfs::path> got = unpack("good.zip");
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(*got, unpacked() / "tavrik");
    EXPECT_EQ(read_all(*got), "#!/bin/sh\necho new\n");
    EXPECT_EQ(stdfs::status(*got).permissions() & stdfs::perms::all, stdfs::perms(0755));
    EXPECT_EQ(read_all(unpacked() / "lib" / "data.txt"), "data");
    EXPECT_TRUE(stdfs::is_directory(unpacked() / "docs")) << "a folder entry ending in a backslash";
    EXPECT_FALSE(stdfs::exists(unpacked() / "__MACOSX"));
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(unpacked() / "link")));
    EXPECT_FALSE(stdfs::exists(unpacked() / "left-from-before")) << "each unpacking starts from nothing";

    got = unpack("zip_links.zip");
    ASSERT_TRUE(got) << got.error();
    EXPECT_FALSE(stdfs::exists(stdfs::symlink_status(unpacked() / "passwd")));
}

TEST_F(Unpacking, RefusesNamesThatLandOutsideAndArchivesItCantTrust) {
    struct Case {
        const char* zip;
        std::string error;
    };
    const Case cases[] = {
        {"climb.zip", "the download has “../x”, which would land outside it"},
        {"rooted.zip", "the download has “/x”, which would land outside it"},
        {"backslash_climb.zip", "the download has “a\\..\\x”, which would land outside it"},
        {"backslash_climb2.zip", "the download has “a\\..\\..\\x”, which would land outside it"},
        {"nested.zip", "the download holds no tavrik"},
        {"over.zip", "the download unpacks to more than a build could be"},
    };
    for (const Case& c : cases) {
        Result<stdfs::path> got = unpack(c.zip);
        ASSERT_FALSE(got) << c.zip;
        EXPECT_EQ(got.error(), c.error) << c.zip;
    }
    EXPECT_FALSE(stdfs::exists(dir / "x"));
    EXPECT_FALSE(stdfs::exists(dir / "bin" / "x"));
    ASSERT_TRUE(unpack("limit.zip")) << "exactly the limit unpacks";

    (void)unpack("climb.zip");
    EXPECT_TRUE(stdfs::exists(unpacked() / "a.txt")) << "entries before the bad one are already out";

    Result<stdfs::path> crc = unpack("crc.zip");
    ASSERT_FALSE(crc);
    EXPECT_EQ(crc.error().rfind("the download doesn't unpack: ", 0), 0u) << crc.error();
    write_all(dir / "zips" / "not.zip", "not an archive");
    Result<stdfs::path> junk = unpack("not.zip");
    ASSERT_FALSE(junk);
    EXPECT_EQ(junk.error().rfind("the download doesn't unpack: ", 0), 0u) << junk.error();
}

struct Download : ::testing::Test {
    stdfs::path dir;
    std::unique_ptr<testing_update::FeedServer> server;
    HttpAgent agent;
    const std::string body = std::string(200'000, 'z') + "end";

    void SetUp() override {
        if (std::system("command -v openssl >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("openssl makes the test server");
        dir = new_folder("tavrik-download");
        ASSERT_FALSE(dir.empty());
        write_all(dir / "served" / "build.zip", body);
        server = std::make_unique<testing_update::FeedServer>(dir / "served");
        ASSERT_TRUE(server->running()) << "feed_server.py did not start";
        agent = HttpAgent{"tavrik/1.0.0", server->ca_file, {}};
        agent.limits.total = std::chrono::seconds(10);
    }
    void TearDown() override {
        server.reset();
        std::error_code ec;
        stdfs::remove_all(dir, ec);
    }
    FeedAsset asset(std::uint64_t size, std::string sha) const {
        return FeedAsset{server->base() + "/build.zip", std::move(sha), size, {}, {}};
    }
};

TEST_F(Download, KeepsTheArchiveOnlyWhenSizeAndDigestAreAsListed) {
    const stdfs::path archive = dir / "tavrik-2.0.0.zip";
    std::string listed = sha256_hex_of(body);
    for (char& c : listed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_TRUE(download_verified(agent, asset(body.size(), " " + listed + "\n"), archive));
    EXPECT_EQ(read_all(archive), body);

    struct Case {
        FeedAsset asset;
        std::string error;  // the start of it
    };
    const std::string digest = sha256_hex_of(body);
    const Case cases[] = {
        {asset(body.size() + 1, digest), "it came to " + std::to_string(body.size()) + " bytes, not the " +
                                             std::to_string(body.size() + 1) + " its list says"},
        {asset(body.size() - 1, digest), "its download broke off: "},
        {asset(body.size(), sha256_hex_of("other")), "it isn't what its list says it is (its SHA-256 differs)"},
        {FeedAsset{server->base() + "/missing.zip", digest, body.size(), {}, {}}, "couldn't download it: "},
    };
    for (const Case& c : cases) {
        write_all(archive, "an earlier download of the same version");
        Result<void> got = download_verified(agent, c.asset, archive);
        ASSERT_FALSE(got) << c.error;
        EXPECT_EQ(got.error().rfind(c.error, 0), 0u) << got.error();
        EXPECT_FALSE(stdfs::exists(archive)) << c.error;
    }
}

TEST_F(Download, FetchesNothingButHttps) {
    const stdfs::path archive = dir / "tavrik-2.0.0.zip";
    for (const std::string url : {"http://127.0.0.1/build.zip", "HTTPS://127.0.0.1/build.zip", "ftp://x"}) {
        Result<void> got = download_verified(agent, FeedAsset{url, sha256_hex_of(body), body.size(), {}, {}}, archive);
        ASSERT_FALSE(got);
        EXPECT_EQ(got.error(), "its download isn't over https");
        EXPECT_FALSE(stdfs::exists(archive));
    }
}

TEST(SelfUpdate, IsRefusedByTheMarkerAndByAFolderThatCantBeWritten) {
    const stdfs::path dir = new_folder("tavrik-may-update");
    write_all(dir / "tavrik", "x");
    Result<stdfs::path> allowed = can_self_update_at(dir / "tavrik");
    ASSERT_TRUE(allowed) << allowed.error();
    EXPECT_EQ(*allowed, stdfs::canonical(dir / "tavrik"));
    EXPECT_EQ(std::distance(stdfs::directory_iterator(dir), stdfs::directory_iterator()), 1) << "the probe is gone";

    for (const bool folder : {false, true}) {
        if (folder) stdfs::create_directory(dir / ".no-update");
        else write_all(dir / ".no-update", "");
        Result<stdfs::path> refused = can_self_update_at(dir / "tavrik");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "your package manager installed tavrik, so it updates it: apt, dnf or whichever put it here");
        stdfs::remove(dir / ".no-update");
    }
    if (geteuid() != 0) {
        stdfs::permissions(dir, stdfs::perms(0555));
        Result<stdfs::path> refused = can_self_update_at(dir / "tavrik");
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), "tavrik can't write to " + stdfs::canonical(dir).string() + ", where it's installed");
        stdfs::permissions(dir, stdfs::perms(0755));
    }
    Result<stdfs::path> missing = can_self_update_at(dir / "gone");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().rfind("couldn't tell where tavrik is: ", 0), 0u);
    stdfs::remove_all(dir);
}

}  // namespace
}  // namespace tavrik
