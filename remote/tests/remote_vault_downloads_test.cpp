// A remote vault's bytes on their way: pictures the server lacks or still holds alone, and
// downloads that stall or fail and are tried again, across a closing too.

#include "remote/remote_vault.h"

#include <fstream>

#include <gtest/gtest.h>

#include "remote/tests/remote_vault_fixture.h"
#include "shared/hex.h"

namespace tavrik::remote::testing {
namespace {

using namespace std::chrono_literals;

// Requests that give up soon, so that a stalled download is cut short within a test.
constexpr auto kQuickRequests = 1500ms;

// The server fails the next `count` requests whose path holds `match` as `fault` says.
void fail_next(VaultServer& server, nlohmann::json fault, const std::string& match, int count) {
    fault["cmd"] = "fault";
    fault["match"] = match;
    fault["count"] = count;
    server.must(fault);
}

// Options that try a failed download again within a second.
RemoteTimings quick_retries() {
    return {.long_poll = 1s, .poll_floor = 200ms, .first_backoff = 200ms, .longest_backoff = 800ms};
}

// A picture the server no longer holds the bytes of when it is moved: they go up again.
TEST_F(RemoteVault, SendsBytesTheServerLacks) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok());
    RemoteVaultOps& ops = *(*fs)->as_remote();
    ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }));
    ASSERT_TRUE((*fs)->write("dot.png", "picture bytes").ok());
    ASSERT_TRUE(ops.wait_sent(8s));
    server.must({{"cmd", "fault"}, {"match", "/nodes/"}, {"kind", "status"}, {"status", 409},
                 {"body", R"({"error":"The file has not been uploaded.","code":"bytes"})"}});
    ASSERT_TRUE((*fs)->rename("dot.png", "moved.png").ok());
    EXPECT_TRUE(ops.wait_sent(8s));
    const nlohmann::json nodes = server.must({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"];
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]["name"], "moved.png");
    EXPECT_TRUE(ops.take_notices().empty());
    const nlohmann::json log = server.must({{"cmd", "log"}})["log"];
    int uploads = 0;
    for (const auto& e : log) uploads += e["method"] == "PUT" && e["path"].get<std::string>().find("/files/") != std::string::npos;
    EXPECT_EQ(uploads, 2);
}

// Which names the vault answers with a picture still on the server, from a kept state whose
// files were never brought here (no server answers, so none arrives meanwhile).
TEST_F(RemoteVault, APictureNotHereYetIsKnownWithItsSize) {
    const auto desc = home / "v1" / "Team.tremote";
    std::filesystem::create_directories(home / "v1" / "sync");
    std::filesystem::create_directories(home / "v1" / "vault");
    std::ofstream(desc) << write_remote_json({"http://127.0.0.1:9", "v1", "Team", ""});
    Saved saved;
    saved.role = Role::Editor;
    auto node = [&](std::string id, std::optional<std::string> parent, std::string name, NodeKind kind) -> Local& {
        Local& l = saved.nodes[id];
        l = Local{.parent = std::move(parent), .name = std::move(name), .kind = kind, .on_server = true};
        if (kind == NodeKind::File) l.theirs = "b3-" + id;
        return l;
    };
    node("f", std::nullopt, "Pics", NodeKind::Folder);
    node("cat", "f", "Cat.PNG", NodeKind::File).size = std::array<std::uint32_t, 2>{640, 480};
    node("plain", std::nullopt, "unsized.png", NodeKind::File);
    node("here", std::nullopt, "here.png", NodeKind::File).size = std::array<std::uint32_t, 2>{2, 2};
    node("page", std::nullopt, "notes.md", NodeKind::Page);
    node("gone", std::nullopt, "gone.png", NodeKind::File).gone = true;
    std::ofstream(home / "v1" / "sync" / "state.json") << write_saved_json(saved);
    std::ofstream(home / "v1" / "vault" / "here.png") << "bytes";

    auto fs = open_remote(desc, std::make_shared<Client>("http://127.0.0.1:9", KeptEntry(keychain, "k")));
    ASSERT_TRUE(fs.ok()) << fs.error();
    using Size = std::optional<std::array<std::uint32_t, 2>>;
    const Size cat = std::array<std::uint32_t, 2>{640, 480};
    const struct {
        std::string name;
        Size answer;
    } rows[] = {
        {"Pics/Cat.PNG", cat},
        {"./Pics/Cat.PNG", cat},
        {"././/Pics/Cat.PNG", cat},
        {"cat.png", cat},  // a bare name, in any folder, any case
        {"CAT.png", cat},
        {"Pics/cat.png", std::nullopt},  // a path matches exactly
        {"unsized.png", std::array<std::uint32_t, 2>{0, 0}},
        {"here.png", std::nullopt},  // its copy is here
        {"notes.md", std::nullopt},
        {"gone.png", std::nullopt},
        {"Pics", std::nullopt},
        {"missing.png", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ((*fs)->as_remote()->path_state(row.name), row.answer) << row.name;
}

// A picture whose download stalls keeps its size meanwhile; the cut-short download is tried
// again and the picture lands.
TEST_F(RemoteVault, AStalledPictureIsToldUntilItsDownloadIsTriedAgain) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server, "k", kQuickRequests);
    fail_next(server, {{"kind", "stall"}}, "/files/", 1);
    server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "photo.png"}, {"kind", "file"}, {"width", 300}, {"height", 200},
                 {"bytes_hex", hex_encode(std::string_view("photo bytes"))}, {"as", "bob"}});
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    EXPECT_TRUE(wait_until([&] { return ops.path_state("photo.png").has_value(); }));
    EXPECT_EQ(ops.path_state("photo.png"), (std::array<std::uint32_t, 2>{300, 200}));
    const auto mirror = home / "v1" / "vault";
    // The stall's time-out, then the next reply: up to 15 seconds on a busy machine.
    bool landed = false;
    for (int i = 0; i < 3 && !landed; ++i) landed = wait_until([&] { return read(mirror / "photo.png") == "photo bytes"; });
    EXPECT_TRUE(landed);
    EXPECT_EQ(ops.path_state("photo.png"), std::nullopt);
}

// A server edit whose download fails a few times in a row (an error answer, a dropped
// connection, no answer at all) stays wanted: the status says so, the download is tried again
// after the back-off, and "up to date" comes only once the mirror has the server's content.
TEST_F(RemoteVault, AFailedDownloadIsFetchedAgain) {
    struct Case {
        const char* what;
        nlohmann::json fault;
        bool file;
    };
    const Case cases[] = {
        {"a page answered 500", {{"kind", "status"}, {"status", 500}, {"body", R"({"error":"Broken."})"}}, false},
        {"a page's connection reset", {{"kind", "reset"}}, false},
        {"a page never answered", {{"kind", "stall"}}, false},
        {"a picture answered 500", {{"kind", "status"}, {"status", 500}, {"body", R"({"error":"Broken."})"}}, true},
        {"a picture's connection reset", {{"kind", "reset"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VaultServer server;
        TAVRIK_START_VAULT_SERVER(server);
        auto client = signed_in(server, c.what, kQuickRequests);
        const std::string name = c.file ? "photo.png" : "Note.md";
        auto put = [&](const std::string& content) {
            nlohmann::json cmd{{"cmd", "put"}, {"vault", "v1"}, {"name", name}, {"as", "bob"}};
            cmd["kind"] = c.file ? "file" : "page";
            if (c.file) cmd["bytes_hex"] = hex_encode(content);
            else cmd["text"] = content;
            if (server.call({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"].size() == 1)
                cmd["id"] = server.call({{"cmd", "nodes"}, {"vault", "v1"}})["nodes"][0]["id"];
            return server.must(cmd)["id"].get<std::string>();
        };
        const std::string id = put("first");
        std::filesystem::remove_all(home / "v1");
        auto fs = open_remote(descriptor(server), client, quick_retries());
        ASSERT_TRUE(fs.ok()) << fs.error();
        RemoteVaultOps& ops = *(*fs)->as_remote();
        ops.set_remote_waker(Waiter::waker(waiter));
        const auto mirror = home / "v1" / "vault" / name;
        ASSERT_TRUE(wait_until([&] { return read(mirror) == "first" && ops.status().kind == SyncStatus::Kind::UpToDate; }));

        fail_next(server, c.fault, c.file ? "/files/" : "/pages/" + id, 3);
        const std::size_t before = server.log().size();
        put("second");
        EXPECT_TRUE(waiter->until([&] {
            const SyncStatus s = ops.status();
            return s.kind == SyncStatus::Kind::Fetching && s.count == 1 &&
                   s.message.starts_with("“" + name + "” can't be fetched: ");
        }, 20s)) << static_cast<int>(ops.status().kind) << " " << ops.status().message;
        EXPECT_NE(read(mirror), "second");
        ASSERT_TRUE(waiter->until([&] { return ops.status().kind == SyncStatus::Kind::UpToDate; }, 30s));
        EXPECT_EQ(read(mirror), "second") << "up to date only once the server's content is here";
        // Three failures and the one that came: no storm, and nothing fetched again after.
        const auto log = server.log();
        std::size_t fetches = 0;
        for (std::size_t i = before; i < log.size(); ++i) {
            const std::string path = log[i]["path"];
            fetches += path.find(c.file ? "/files/" : "/pages/" + id) != std::string::npos ? 1 : 0;
        }
        EXPECT_EQ(fetches, 4u);
        fs->reset();
    }
}

// A picture the server can't serve whole says why from its first failed download on, while it
// waits to be tried again; one notice names it, however often the try fails; a later whole
// serve brings it here.
TEST_F(RemoteVault, APictureThatCantBeFetchedSaysWhyOnceUntilItComes) {
    struct Case {
        const char* what;
        nlohmann::json fault;
        std::string why;
    };
    const Case cases[] = {
        {"bytes that don't match", {{"kind", "status"}, {"status", 200}, {"body", "not the photo"}}, "its bytes don't match"},
        {"an error answer", {{"kind", "status"}, {"status", 500}, {"body", R"({"error":"Broken."})"}}, "Broken."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VaultServer server;
        TAVRIK_START_VAULT_SERVER(server);
        auto client = signed_in(server, c.what, kQuickRequests);
        fail_next(server, c.fault, "/files/", 3);
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "photo.png"}, {"kind", "file"}, {"width", 300},
                     {"height", 200}, {"bytes_hex", hex_encode(std::string_view("photo bytes"))}, {"as", "bob"}});
        std::filesystem::remove_all(home / "v1");
        auto fs = open_remote(descriptor(server), client, quick_retries());
        ASSERT_TRUE(fs.ok()) << fs.error();
        RemoteVaultOps& ops = *(*fs)->as_remote();
        ops.set_remote_waker(Waiter::waker(waiter));
        std::vector<std::string> notices;
        auto take = [&] {
            for (std::string& n : ops.take_notices()) notices.push_back(std::move(n));
        };

        EXPECT_TRUE(waiter->until([&] {
            take();
            return ops.fetch_failure("photo.png") == c.why;
        })) << ops.fetch_failure("photo.png").value_or("(none)");
        EXPECT_EQ(ops.path_state("Photo.PNG"), (std::array<std::uint32_t, 2>{300, 200})) << "its place is kept";
        EXPECT_EQ(ops.fetch_failure("Photo.PNG"), c.why);
        EXPECT_EQ(ops.fetch_failure("other.png"), std::nullopt);

        const auto mirror = home / "v1" / "vault" / "photo.png";
        EXPECT_TRUE(waiter->until([&] {
            take();
            return read(mirror) == "photo bytes";
        }, 20s));
        EXPECT_EQ(ops.fetch_failure("photo.png"), std::nullopt);
        EXPECT_EQ(ops.path_state("photo.png"), std::nullopt);
        take();
        const std::string told = "\u201cphoto.png\u201d couldn't be fetched: " + c.why +
                                 (c.why.ends_with(".") ? "" : ".") + " It will be tried again.";
        EXPECT_EQ(notices, std::vector<std::string>{told});
        // Three failures, each tried again, and the whole serve.
        std::size_t fetches = 0;
        for (const auto& e : server.log()) fetches += e["path"].get<std::string>().find("/files/") != std::string::npos;
        EXPECT_EQ(fetches, 4u);
        fs->reset();
    }
}

// A vault closed while a download is still wanted asks for that change again when it opens:
// the state file keeps the change counter everything had come down to.
TEST_F(RemoteVault, ADownloadStillWantedAtCloseComesAfterTheNextOpening) {
    VaultServer server;
    TAVRIK_START_VAULT_SERVER(server);
    auto client = signed_in(server);
    const std::string page =
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"name", "Note.md"}, {"kind", "page"}, {"text", "first"}})["id"];
    const auto mirror = home / "v1" / "vault" / "Note.md";
    {
        auto fs = open_remote(descriptor(server), client, {.long_poll = 1s, .poll_floor = 200ms});
        ASSERT_TRUE(fs.ok()) << fs.error();
        RemoteVaultOps& ops = *(*fs)->as_remote();
        ASSERT_TRUE(wait_until([&] { return read(mirror) == "first" && ops.status().kind == SyncStatus::Kind::UpToDate; }));
        server.must({{"cmd", "fault"}, {"match", "/pages/" + page}, {"kind", "status"}, {"status", 500},
                     {"body", R"({"error":"Broken."})"}, {"count", 1000}});
        server.must({{"cmd", "put"}, {"vault", "v1"}, {"id", page}, {"name", "Note.md"}, {"kind", "page"}, {"text", "second"},
                     {"as", "bob"}});
        ASSERT_TRUE(wait_until([&] { return ops.status().kind == SyncStatus::Kind::Fetching; }));
    }
    server.must({{"cmd", "faults_clear"}});
    auto fs = open_remote(descriptor(server), client, {.long_poll = 1s, .poll_floor = 200ms});
    ASSERT_TRUE(fs.ok()) << fs.error();
    RemoteVaultOps& ops = *(*fs)->as_remote();
    EXPECT_TRUE(wait_until([&] { return read(mirror) == "second" && ops.status().kind == SyncStatus::Kind::UpToDate; }))
        << read(mirror).value_or("(none)");
}

}  // namespace
}  // namespace tavrik::remote::testing
