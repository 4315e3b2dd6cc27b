// A remote vault whose server lists 100,000 new pages at once (TAVRIK_BENCH_BACKLOG_PAGES for
// another count), against the loopback test server: while the list comes down, a person's save
// of a page already here is timed to its mirror file, and to the server, then a peer's change
// to another page already here to its mirror file; closing is timed at two thirds. The
// process's memory is read as the list comes down: `kb_per_page`, what it grew by per page
// between the first 2,000 pages here and the last counted, must stay under 4 KB (the documents
// of closed pages leave memory once their files hold them).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "bench/source_dir.h"
#include "remote/remote_vault.h"
#include "remote/state_records.h"
#include "shared/private_temp_dir.h"
#include "shared/tests/line_child.h"

using namespace tavrik;
using namespace tavrik::remote;

namespace {

using namespace std::chrono_literals;

int backlog_pages() {
    const char* n = std::getenv("TAVRIK_BENCH_BACKLOG_PAGES");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 100'000;
}

// The process's resident memory, in KB.
long resident_kb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with("VmRSS:")) return std::atol(line.c_str() + 6);
    return 0;
}

struct Backlog {
    testing_child::LineChild server;
    std::string address;
    std::filesystem::path home = private_temp_dir("tavrik-backlog-bench").value();
    std::shared_ptr<Client> client;
    std::optional<std::string> failed;
    std::string theirs;  // a page a peer changes while the list comes down

    Backlog() {
        const std::filesystem::path root = bench_source_dir();
        server.kill_at_end = true;
        if (auto why = server.start({"node", (root / "remote/tests/server/vault_server.mjs").string(),
                                     (root / "third_party/npm/node_modules").string()})) {
            failed = *why;
            return;
        }
        const nlohmann::json hello = server.read_line();
        if (!hello.contains("port")) {
            failed = "the vault server did not start";
            return;
        }
        address = "http://127.0.0.1:" + std::to_string(hello["port"].get<int>());
        server.call({{"cmd", "user"}, {"name", "ann@example.org"}, {"password", "pw"}});
        server.call({{"cmd", "vault"}, {"id", "v1"}, {"name", "Team"}});
        server.call({{"cmd", "role"}, {"user", "ann@example.org"}, {"vault", "v1"}, {"role", "editor"}});
        server.call({{"cmd", "put"}, {"vault", "v1"}, {"name", "Mine.md"}, {"kind", "page"}, {"text", "mine"}, {"as", "bob"}});
        theirs = server.call({{"cmd", "put"}, {"vault", "v1"}, {"name", "Theirs.md"}, {"kind", "page"}, {"text", "theirs"},
                              {"as", "bob"}})["id"];
        client = std::make_shared<Client>(address, KeptEntry(std::make_shared<MemorySecretStore>(), "bench"));
        if (!client->sign_in("ann@example.org", "pw", {"d", "desk"})) failed = "couldn't sign in";
    }
    ~Backlog() { std::filesystem::remove_all(home); }

    std::filesystem::path descriptor() {
        const auto path = home / "v1" / "Team.tremote";
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << write_remote_json({address, "v1", "Team", ""});
        return path;
    }
    std::size_t pages_here() {
        std::error_code ec;
        std::size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(home / "v1" / "vault", ec);
             !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
            ++n;
        return n;
    }
    std::optional<std::string> read_here(const std::string& name) {
        std::ifstream in(home / "v1" / "vault" / name, std::ios::binary);
        if (!in) return std::nullopt;
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    // Until the mirror's file holds the text; false when a minute is not enough.
    bool until_reads(const std::string& name, const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + 1min;
        while (read_here(name) != text)
            if (std::chrono::steady_clock::now() > deadline) return false;
            else std::this_thread::sleep_for(20ms);
        return true;
    }
    // Until the mirror holds n files; false when an hour is not enough.
    bool until_here(std::size_t n) {
        const auto deadline = std::chrono::steady_clock::now() + 1h;
        while (pages_here() < n)
            if (std::chrono::steady_clock::now() > deadline) return false;
            else std::this_thread::sleep_for(200ms);
        return true;
    }
};

double ms_since(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// One run: the vault opened over the whole list, a save at a third of it, closing at two thirds.
void BM_RemoteBacklog(benchmark::State& state) {
    for (auto _ : state) {
        Backlog b;
        if (b.failed) {
            state.SkipWithError(b.failed->c_str());
            return;
        }
        const int pages = backlog_pages();
        auto fs = open_remote(b.descriptor(), b.client);
        if (!fs) {
            state.SkipWithError(fs.error().c_str());
            return;
        }
        if (!b.until_here(2)) break;
        b.server.call({{"cmd", "stall_changes"}, {"on", true}});
        b.server.call({{"cmd", "many"}, {"vault", "v1"}, {"as", "bob"}, {"count", pages}, {"prefix", "Page "}, {"text", "page"}});
        b.server.call({{"cmd", "stall_changes"}, {"on", false}});
        const long from_kb = b.until_here(2'000) ? resident_kb() : 0;
        long peak_kb = from_kb;
        const std::size_t edit_at = static_cast<std::size_t>(pages) / 3, close_at = 2 * static_cast<std::size_t>(pages) / 3;
        if (!b.until_here(edit_at)) break;
        const auto saved = std::chrono::steady_clock::now();
        (void)(*fs)->write("Mine.md", "mine, typed while the list comes down");
        state.counters["edit_to_mirror_ms"] = ms_since(saved);
        (void)(*fs)->as_remote()->wait_sent(10min);
        state.counters["edit_to_server_ms"] = ms_since(saved);
        const auto peer_saved = std::chrono::steady_clock::now();
        b.server.call({{"cmd", "put"}, {"vault", "v1"}, {"id", b.theirs}, {"name", "Theirs.md"}, {"kind", "page"},
                       {"text", "theirs, changed while the list comes down"}, {"as", "bob"}});
        const bool peer_came = b.until_reads("Theirs.md", "theirs, changed while the list comes down");
        state.counters["peer_edit_to_mirror_ms"] = ms_since(peer_saved);
        state.counters["pages_here_at_peer_edit"] = static_cast<double>(b.pages_here());
        for (std::size_t at = edit_at; at < close_at; at += 2'000) {
            if (!b.until_here(at)) break;
            peak_kb = std::max(peak_kb, resident_kb());
        }
        const std::size_t here = b.pages_here();
        state.counters["pages_here_at_close"] = static_cast<double>(here);
        state.counters["kb_per_page"] = here > 2'000 ? static_cast<double>(peak_kb - from_kb) / static_cast<double>(here - 2'000) : 0;
        state.counters["peak_rss_mb"] = static_cast<double>(peak_kb) / 1024.0;
        const auto closing = std::chrono::steady_clock::now();
        close_remote_vaults();
        fs->reset();
        state.SetIterationTime(ms_since(closing) / 1000.0);
        // Over a few thousand pages the figure is mostly the allocator's noise.
        if (here >= 10'000 && state.counters["kb_per_page"] > 4.0) state.SkipWithError("the vault's memory grew by more than 4 KB a page");
        // The autosave delay: a save made then is in the mirror before the next one.
        if (state.counters["edit_to_mirror_ms"] > 3000.0) state.SkipWithError("a save took more than 3 s to reach the mirror");
        // Polls go on between slices of the list: a peer's change comes after the next one.
        if (!peer_came || state.counters["peer_edit_to_mirror_ms"] > 5000.0)
            state.SkipWithError("a peer's change to a page here took more than 5 s to reach the mirror");
    }
}
BENCHMARK(BM_RemoteBacklog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
