// The script services at their limits: a stored zip of 1,000 files holding 50 MB, a 1 MiB
// YAML document to JSON (target 50 ms), and 8 MiB through a plugin socket's connection
// loop to a peer that reads it all.

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <thread>

#include "script/api/zip_archive.h"
#include "script/runtime/worker_threads.h"
#include "script/services/data_formats.h"
#include "shared/private_temp_dir.h"

namespace {
namespace script_services_bench {

using namespace tavrik;

void BM_StoredZipThousandFiles(benchmark::State& state) {
    std::vector<script::api::ZipEntry> entries;
    for (int i = 0; i < 1000; ++i)
        entries.push_back({"folder/file-" + std::to_string(i) + ".txt", std::string(50'000, static_cast<char>('a' + i % 26))});
    for (auto _ : state) {
        Result<std::string> zip = script::api::stored_zip(entries, 209'715'200);
        benchmark::DoNotOptimize(zip);
    }
    state.SetBytesProcessed(state.iterations() * 50'000'000);
}
BENCHMARK(BM_StoredZipThousandFiles)->Unit(benchmark::kMillisecond);

void BM_YamlToJsonOneMiB(benchmark::State& state) {
    std::string yaml;
    for (int i = 0; yaml.size() < 1'048'576 - 200; ++i)
        yaml += "item" + std::to_string(i) + ":\n  name: \"entry number " + std::to_string(i) +
                "\"\n  count: " + std::to_string(i * 7) + "\n  tags: [a, b, c]\n";
    for (auto _ : state) {
        Result<nlohmann::json> json = script::yaml_to_json(yaml);
        benchmark::DoNotOptimize(json);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(yaml.size()));
}
BENCHMARK(BM_YamlToJsonOneMiB)->Unit(benchmark::kMillisecond);

void BM_SocketEightMiBToAReadingPeer(benchmark::State& state) {
    auto dir = private_temp_dir("socket-bench");
    if (!dir) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::filesystem::path path = *dir / "sink.sock";
    int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(server, 4) != 0) {
        state.SkipWithError("couldn't listen");
        return;
    }
    constexpr std::size_t kBytes = 8 * 1'048'576;
    for (auto _ : state) {
        std::thread peer([server] {
            int c = ::accept(server, nullptr, nullptr);
            std::vector<char> buffer(1 << 16);
            std::size_t got = 0;
            while (got < kBytes) {
                ssize_t n = ::read(c, buffer.data(), buffer.size());
                if (n <= 0) break;
                got += static_cast<std::size_t>(n);
            }
            ::close(c);
        });
        auto pipe = script::open_pipe(path);
        if (!pipe) {
            peer.join();
            state.SkipWithError(pipe.error().c_str());
            break;
        }
        auto [tx, rx] = make_channel<script::ScriptMessage>();
        script::SocketConnection connection;
        connection.inbox = tx;
        connection.connection = std::move(*pipe);
        connection.link = std::make_shared<script::SocketLink>();
        connection.poll = std::chrono::milliseconds(1);
        script::SocketHandle handle{connection.link, "own:sink.sock", 0};
        for (int i = 0; i < 8; ++i) (void)script::send_to_socket(handle, std::string(1'048'576, 'z'));
        benchmark::DoNotOptimize(script::pump_socket(connection));
        peer.join();
    }
    ::close(server);
    std::filesystem::remove_all(*dir);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kBytes));
}
BENCHMARK(BM_SocketEightMiBToAReadingPeer)->Unit(benchmark::kMillisecond);

}  // namespace script_services_bench
}  // namespace
