#include "plugin/net/sockets.h"

#include <gtest/gtest.h>

using namespace tavrik;

namespace {

std::vector<SocketPattern> patterns(std::vector<std::string> entries) {
    auto r = parse_socket_pattern(entries);
    EXPECT_TRUE(std::holds_alternative<std::vector<SocketPattern>>(r));
    if (auto* s = std::get_if<std::vector<SocketPattern>>(&r)) return *s;
    return {};
}

using Kind = SocketRefusal::Kind;

}  // namespace

TEST(Sockets, EntriesAreReadIntoPatterns) {
    auto p = patterns({" RUN:App-IPC-* ", "run:app-ipc-*", "own:.x", "run:" + std::string(64, 'a') + "*", "run:docker*"});
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[0], (SocketPattern{"run:app-ipc-*", "app-ipc-", SocketPlace::Run, true}));
    EXPECT_EQ(p[1], (SocketPattern{"own:.x", ".x", SocketPlace::Own, false}));
    EXPECT_EQ(p[2].name.size(), 64u);
    EXPECT_EQ(p[3].name, "docker");
}

TEST(Sockets, EveryBadEntryIsReportedWithItsReason) {
    struct Case {
        std::string entry;
        std::string reason;
    } cases[] = {
        {"app", "it doesn't say where: “run:name” for a running program's socket, “own:name” for one of its own"},
        {"tcp:x", "there's no such place: “run:” is where running programs keep theirs, “own:” is its own folder"},
        {"runs:x", "there's no such place: “run:” is where running programs keep theirs, “own:” is its own folder"},
        {"run:", "it has no name"},
        {"run:*", "a * stands for the rest of a name, like discord-ipc-*"},
        {"run:a*b", "a name is letters, digits, dashes, underscores and dots"},
        {"run:a b", "a name is letters, digits, dashes, underscores and dots"},
        {"run:a**", "a name is letters, digits, dashes, underscores and dots"},
        {"run:" + std::string(65, 'a'), "its name is longer than 64 characters"},
        {"run:..", "a name of dots alone points at a folder, not a socket"},
        {"own:...", "a name of dots alone points at a folder, not a socket"},
        {"run:docker_engine", "tavrik never opens that one (docker_engine)"},
        {"own:pageant.sock", "tavrik never opens that one (pageant)"},
    };
    std::vector<std::string> entries, expected;
    for (const auto& c : cases) {
        entries.push_back(c.entry);
        expected.push_back("socket “" + c.entry + "” in [ipc]: " + c.reason);
    }
    auto r = parse_socket_pattern(entries);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(r));
    EXPECT_EQ(std::get<std::vector<std::string>>(r), expected);
}

TEST(Sockets, RequestsMatchTheFirstAdmittingPattern) {
    auto p = patterns({"run:app-ipc-*", "own:status", "run:docker*"});
    struct Case {
        std::string request;
        std::string result;  // the admitting pattern's text, or the refusal
    } cases[] = {
        {"run:app-ipc-0", "run:app-ipc-*"},
        {" RUN:App-IPC-7 ", "run:app-ipc-*"},
        {"own:status", "own:status"},
        {"run:docker_engine", "run:docker*"},
        {"run:app-ipc-", "“run:app-ipc-” isn't one of the sockets it names"},
        {"run:status", "“run:status” isn't one of the sockets it names"},
        {"status", "“status” doesn't say where: “run:name”, or “own:name”"},
        {"tcp:x", "“tcp:x” isn't somewhere tavrik opens sockets"},
        {"runs:x", "“runs:x” isn't somewhere tavrik opens sockets"},
        {"run:app-ipc-a/b", "“run:app-ipc-a/b” is a path, and a socket is named, not found"},
        {"run:app-ipc-a\\b", "“run:app-ipc-a\\b” is a path, and a socket is named, not found"},
        {"run:app-ipc-a..b", "“run:app-ipc-a..b” is a path, and a socket is named, not found"},
    };
    for (const auto& c : cases) {
        auto r = socket_pattern_matches(p, c.request);
        if (r) EXPECT_EQ(r->text, c.result) << c.request;
        else EXPECT_EQ(r.error(), c.result) << c.request;
    }
    auto found = find_socket(p, "RUN:App-IPC-7");
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(*found, (std::pair<SocketPlace, std::string>{SocketPlace::Run, "app-ipc-7"}));
}

TEST(Sockets, TheDenyListChecksWholeNamesBeforeFragments) {
    struct Case {
        std::string text;
        std::optional<std::string_view> denied;
    } cases[] = {
        {"/dev/log", "log"},        {"/run/user/1000/bus", "bus"}, {"x/socket.sock", "socket"},
        {"C:\\Pageant", "pageant"}, {"/var/run/docker.sock", "docker.sock"},
        {"/tmp/.X11-unix/X0", ".x11-unix"}, {"/home/u/.gnupg/S.agent", "gnupg"},
        {"tavrik-instance-1", "tavrik-instance"}, {"/run/app/ok.sock", std::nullopt},
        {"logs", std::nullopt},     {"dir/", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(is_denied_socket(c.text), c.denied) << c.text;
}

TEST(Sockets, ResolvedPathsAreVetted) {
    const SocketFacts mine{true, true, false};
    struct Case {
        std::string path;
        SocketFacts facts;
        std::optional<SocketRefusal> refusal;
    } cases[] = {
        {"\\\\.\\pipe\\x", mine, std::nullopt},
        {"/run/user/1000/app.sock", mine, std::nullopt},
        {"\\\\server\\pipe\\x", mine, SocketRefusal{Kind::NotOnThisComputer, {}}},
        {"\\\\?\\pipe\\x", mine, SocketRefusal{Kind::NotOnThisComputer, {}}},
        {"\\\\.\\PIPE\\x", mine, SocketRefusal{Kind::NotOnThisComputer, {}}},
        {"@abstract", mine, SocketRefusal{Kind::NotOnThisComputer, {}}},
        {std::string("\0x", 2), mine, SocketRefusal{Kind::NotOnThisComputer, {}}},
        {"/a/../b", mine, SocketRefusal{Kind::DoublesBack, {}}},
        {"./b", mine, SocketRefusal{Kind::DoublesBack, {}}},
        {"/a/./b", mine, std::nullopt},
        {"\\\\.\\pipe\\docker_engine", mine, SocketRefusal{Kind::Denied, "docker_engine"}},
        {"/dev/log", mine, SocketRefusal{Kind::Denied, "log"}},
        {"/tmp/file", {false, true, false}, SocketRefusal{Kind::NoSocket, {}}},
        {"/tmp/x", {true, true, true}, SocketRefusal{Kind::System, {}}},
        {"/tmp/x", {true, false, false}, SocketRefusal{Kind::SomeoneElse, {}}},
    };
    for (const auto& c : cases) EXPECT_EQ(vet_socket_path(c.path, c.facts), c.refusal) << c.path;
    EXPECT_EQ(socket_refusal_text({Kind::Denied, "log"}), "tavrik never opens that one: log");
    EXPECT_EQ(socket_refusal_text({Kind::DoublesBack, {}}), "its path doubles back on itself");
    EXPECT_EQ(socket_refusal_text({Kind::SomeoneElse, {}}), "it belongs to someone else on this computer");
}
