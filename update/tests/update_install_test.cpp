// Putting a staged build in place and putting it back: the record, the renames, and real
// processes — a tiny program in two versions that looks at the record as tavrik's start does.
#include <gtest/gtest.h>
#include <sodium.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "shared/hex.h"
#include "shared/tests/outside_tools.h"
#include "update/tests/feed_server.h"
#include "update/tests/temp_files.h"
#include "update/update_install.h"
#include "update/update_staging.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

using testing_update::new_folder;
using testing_update::read_all;
using testing_update::write_all;

stdfs::path probe(const char* version) {
    return stdfs::read_symlink("/proc/self/exe").parent_path() / (std::string("update_probe_") + version);
}

const Pending kRecord{"1.0.0", "2.0.0", "/opt/tavrik/tavrik", "/opt/tavrik/.tavrik.previous", 3};

TEST(PendingRecord, IsWrittenWholeAndReadStrictly) {
    const stdfs::path dir = new_folder("tavrik-pending");
    ASSERT_TRUE(save_pending(kRecord, dir / "home"));
    const std::string written = read_all(dir / "home" / "update.json");
    EXPECT_EQ(written, pending_text(kRecord));
    EXPECT_EQ(written,
              "{\n  \"from\": \"1.0.0\",\n  \"to\": \"2.0.0\",\n  \"target\": \"/opt/tavrik/tavrik\",\n"
              "  \"previous\": \"/opt/tavrik/.tavrik.previous\",\n  \"starts\": 3\n}");
    EXPECT_EQ(load_pending(dir / "home"), kRecord);
    EXPECT_EQ(std::distance(stdfs::directory_iterator(dir / "home"), stdfs::directory_iterator()), 1)
        << "no temporary file stays";

    // A record cut anywhere, as a plain write broken off would leave it, is no record.
    for (std::size_t cut = 0; cut < written.size(); ++cut) {
        write_all(dir / "cut" / "update.json", written.substr(0, cut));
        EXPECT_EQ(load_pending(dir / "cut"), std::nullopt) << cut;
    }
    struct Case {
        const char* text;
        bool readable;
    };
    const Case cases[] = {
        {R"({"from":"1","to":"2","target":"/t","previous":"/p","starts":0,"later":[1]})", true},
        {R"(["1","2","/t","/p",4])", true},
        {R"({"from":"1","to":"2","target":"/t","previous":"/p"})", false},
        {R"({"from":"1","from":"1","to":"2","target":"/t","previous":"/p","starts":0})", false},
        {R"({"from":"1","to":"2","target":"/t","previous":"/p","starts":-1})", false},
        {R"({"from":"1","to":"2","target":"/t","previous":"/p","starts":1.5})", false},
        {R"({"from":"1","to":"2","target":"/t","previous":"/p","starts":4294967296})", false},
        {R"({"from":"1","to":"2","target":"/t","previous":"/p","starts":"0"})", false},
        {R"({"from":"1","to":"2","target":"/t","previous":"/p","starts":0} x)", false},
    };
    for (const Case& c : cases) {
        write_all(dir / "t" / "update.json", c.text);
        EXPECT_EQ(load_pending(dir / "t").has_value(), c.readable) << c.text;
    }
    Pending bad = kRecord;
    bad.target = "/opt/\xff/tavrik";
    Result<void> refused = save_pending(bad, dir / "bad");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), "path contains invalid UTF-8 characters");
    write_all(dir / "file", "");
    EXPECT_FALSE(save_pending(kRecord, dir / "file" / "home"));
    stdfs::remove_all(dir);
}

TEST(PendingRecord, StartsDecideWhetherTheNewBuildIsKeptOrPutBack) {
    const stdfs::path dir = new_folder("tavrik-starts");
    const stdfs::path home = dir / "home", target = dir / "bin" / "tavrik";
    const stdfs::path previous = previous_build_path(target), failed = failed_build_path(target);
    EXPECT_EQ(previous, dir / "bin" / ".tavrik.previous");
    EXPECT_EQ(failed, dir / "bin" / ".tavrik.failed");
    const Pending record{"1.0.0", "2.0.0", target, previous, 0};

    EXPECT_TRUE(std::holds_alternative<update_outcome::Nothing>(check_pending_update(home, "2.0.0")));

    // First start of the new build, then a second with the previous build missing.
    ASSERT_TRUE(save_pending(record, home));
    UpdateOutcome first = check_pending_update(home, "2.0.0");
    ASSERT_TRUE(std::holds_alternative<update_outcome::Updated>(first));
    EXPECT_EQ(std::get<update_outcome::Updated>(first).from, "1.0.0");
    EXPECT_EQ(load_pending(home)->starts, 1u);
    write_all(target, "new");
    UpdateOutcome again = check_pending_update(home, "2.0.0");
    EXPECT_TRUE(std::holds_alternative<update_outcome::Updated>(again)) << "nothing to put back";
    EXPECT_EQ(load_pending(home)->starts, 2u);
    EXPECT_EQ(read_all(target), "new");

    // Another build runs while a record whose build never started stands: removed quietly.
    ASSERT_TRUE(save_pending(record, home));
    EXPECT_TRUE(std::holds_alternative<update_outcome::Nothing>(check_pending_update(home, "1.0.0")));
    EXPECT_FALSE(stdfs::exists(home / "update.json"));

    // Made final after the first frame: the previous build, the staging folder and the record go.
    write_all(previous, "old");
    write_all(dir / "bin" / ".tavrik-update" / "new" / "tavrik", "new");
    ASSERT_TRUE(save_pending(record, home));
    EXPECT_EQ(make_update_final(home, "1.0.0"), std::nullopt);
    EXPECT_TRUE(stdfs::exists(home / "update.json")) << "another build's record is left alone";
    std::optional<Pending> kept = make_update_final(home, "2.0.0");
    ASSERT_EQ(kept, record);
    EXPECT_FALSE(stdfs::exists(home / "update.json"));
    EXPECT_TRUE(stdfs::exists(previous)) << "tidied off the UI thread";
    read_staged_update(*kept);
    EXPECT_FALSE(stdfs::exists(previous));
    EXPECT_FALSE(stdfs::exists(dir / "bin" / ".tavrik-update"));
    EXPECT_EQ(read_all(target), "new");
    stdfs::remove_all(dir);
}

TEST(InstallPaths, BundlesStartTheirProgramAndTheMarkerTurnsUpdatesOff) {
    EXPECT_EQ(program_to_start("/Applications/tavrik.app"), "/Applications/tavrik.app/Contents/MacOS/tavrik");
    for (const char* same : {"/Applications/.app", "/Applications/tavrik.App", "/opt/tavrik/tavrik", "tavrik"})
        EXPECT_EQ(program_to_start(same), same);
    EXPECT_EQ(previous_build_path("tavrik"), stdfs::path(".") / ".tavrik.previous");

    const stdfs::path dir = new_folder("tavrik-marker");
    EXPECT_FALSE(updates_turned_off_beside(dir / "tavrik"));
    write_all(dir / ".no-update", "");
    EXPECT_TRUE(updates_turned_off_beside(dir / "tavrik"));
    stdfs::remove(dir / ".no-update");
    stdfs::create_directory(dir / ".no-update");
    EXPECT_TRUE(updates_turned_off_beside(dir / "tavrik"));
    EXPECT_FALSE(updates_turned_off_beside("tavrik"));
    stdfs::remove_all(dir);
}

// A program folder with the old build installed, and a feed serving the new one zipped.
struct Swap : ::testing::Test {
    stdfs::path dir, target, home, log;
    std::unique_ptr<testing_update::FeedServer> server;
    UpdateSource source;
    Manifest manifest;

    void SetUp() override {
        if (std::system("command -v openssl >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("openssl makes the test server");
        ASSERT_TRUE(stdfs::exists(probe("1_0_0")) && stdfs::exists(probe("2_0_0"))) << "the probes are built with the tests";
        dir = new_folder("tavrik-swap");
        target = dir / "bin" / "tavrik";
        home = dir / "config" / "tavrik";
        log = dir / "log.txt";
        stdfs::create_directories(target.parent_path());
        stdfs::copy_file(probe("1_0_0"), target);
        const stdfs::path zip = dir / "served" / "tavrik-2.0.0.zip";
        stdfs::create_directories(zip.parent_path());
        const std::string make = "python3 update/tests/tools/make_archives.py --program '" + zip.string() + "' '" +
                                 probe("2_0_0").string() + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
        server = std::make_unique<testing_update::FeedServer>(dir / "served");
        ASSERT_TRUE(server->running());
        source.build_target = "linux-x86_64";
        source.program_version = "1.0.0";
        source.ca_file = server->ca_file;
        const std::string bytes = read_all(zip);
        manifest.version = "2.0.0";
        manifest.assets["linux-x86_64"] = FeedAsset{server->base() + "/tavrik-2.0.0.zip",
                                                    testing_update::sha256_hex_of(bytes), bytes.size(), {}, {}};
        setenv("PROBE_LOG", log.c_str(), 1);
        setenv("PROBE_CONFIG", home.c_str(), 1);
    }
    void TearDown() override {
        server.reset();
        unsetenv("PROBE_LOG");
        unsetenv("PROBE_CONFIG");
        std::error_code ec;
        stdfs::remove_all(dir, ec);
    }
    StagedBuild stage() {
        Result<StagedBuild> staged = pick_update_build(source, manifest, target);
        EXPECT_TRUE(staged) << (staged ? "" : staged.error());
        return std::move(*staged);
    }
    // The log once it has `lines` lines (the probes run on their own).
    std::vector<std::string> log_lines(std::size_t lines) {
        std::vector<std::string> out;
        for (int i = 0; i < 400; ++i) {
            out.clear();
            std::istringstream in(read_all(log));
            for (std::string line; std::getline(in, line);) out.push_back(line);
            if (out.size() >= lines) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return out;
    }
    pid_t last_pid = 0;
    int run_installed() {
        pid_t& pid = last_pid;
        std::string path = target.string();
        char* argv[] = {path.data(), nullptr};
        if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(Swap, ANewBuildThatDrawsItsFirstFrameIsKept) {
    StagedBuild staged = stage();
    EXPECT_EQ(staged.new_program(), dir / "bin" / ".tavrik-update" / "new" / "tavrik");
    EXPECT_TRUE(stdfs::exists(dir / "bin" / ".tavrik-update" / "tavrik-2.0.0.zip"));
    Result<stdfs::path> program = swap_in_update(staged, "1.0.0", home);
    ASSERT_TRUE(program) << program.error();
    EXPECT_EQ(*program, target);
    EXPECT_EQ(read_all(target), read_all(probe("2_0_0")));
    EXPECT_EQ(read_all(dir / "bin" / ".tavrik.previous"), read_all(probe("1_0_0")));
    EXPECT_EQ(load_pending(home), (Pending{"1.0.0", "2.0.0", target, dir / "bin" / ".tavrik.previous", 0}));

    ASSERT_TRUE(start_new_build(*program));
    const std::vector<std::string> lines = log_lines(2);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "2.0.0 --after-update " + std::to_string(getpid()) + " : updated 1.0.0");
    EXPECT_EQ(lines[1], "2.0.0 drew its first frame");
    EXPECT_FALSE(stdfs::exists(home / "update.json"));
    EXPECT_FALSE(stdfs::exists(dir / "bin" / ".tavrik.previous"));
    EXPECT_FALSE(stdfs::exists(dir / "bin" / ".tavrik-update"));

    EXPECT_EQ(run_installed(), 0);
    EXPECT_EQ(log_lines(3).at(2), "2.0.0 : nothing") << "a kept build starts plainly";
}

TEST_F(Swap, ANewBuildThatEndsBeforeItsFirstFrameIsPutBack) {
    write_all(dir / "config" / "crash-2.0.0", "");
    Result<stdfs::path> program = swap_in_update(stage(), "1.0.0", home);
    ASSERT_TRUE(program);
    ASSERT_TRUE(start_new_build(*program));
    ASSERT_EQ(log_lines(1).size(), 1u);
    for (int i = 0; i < 200 && load_pending(home)->starts != 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));

    // The user starts it again: the new build moves aside and starts the old one, which says so.
    EXPECT_EQ(run_installed(), 0);
    const std::vector<std::string> lines = log_lines(4);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "2.0.0 --after-update " + std::to_string(getpid()) + " : updated 1.0.0");
    EXPECT_EQ(lines[1], "2.0.0 : relaunch 2.0.0");
    EXPECT_EQ(lines[2], "1.0.0 --after-update " + std::to_string(last_pid) + " : putback 2.0.0");
    EXPECT_EQ(lines[3], "1.0.0 drew its first frame");
    EXPECT_EQ(read_all(target), read_all(probe("1_0_0")));
    EXPECT_FALSE(stdfs::exists(home / "update.json"));
    EXPECT_FALSE(stdfs::exists(dir / "bin" / ".tavrik.failed"));
}

TEST_F(Swap, AMoveThatFailsLeavesTheInstalledBuildAndNoRecord) {
    StagedBuild staged = stage();
    stdfs::remove(staged.new_program());
    Result<stdfs::path> moved = swap_in_update(staged, "1.0.0", home);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), "couldn't put the new build in place: No such file or directory");
    EXPECT_EQ(read_all(target), read_all(probe("1_0_0")));
    EXPECT_FALSE(stdfs::exists(dir / "bin" / ".tavrik.previous"));
    EXPECT_FALSE(stdfs::exists(home / "update.json"));

    StagedBuild again = stage();
    stdfs::remove(target);
    moved = swap_in_update(again, "1.0.0", home);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), "couldn't put the new build in place: No such file or directory");
    EXPECT_FALSE(stdfs::exists(home / "update.json"));

    write_all(dir / "config", "a file where the folder goes");
    moved = swap_in_update(stage(), "1.0.0", home);
    ASSERT_FALSE(moved);
    EXPECT_TRUE(stdfs::exists(dir / "bin" / ".tavrik-update" / "new" / "tavrik")) << "nothing moved";

    Result<void> started = start_new_build(dir / "bin" / "nothing-here");
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error(), "couldn't start the new build: No such file or directory");
}

}  // namespace
}  // namespace tavrik
