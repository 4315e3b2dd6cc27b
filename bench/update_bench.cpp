// The self-updater's heavy steps: a 256 KiB build list verified and read, 100 MiB downloaded and
// hashed from a loopback HTTPS server, and an archive of 200 MiB unpacked entry by entry.

#include <benchmark/benchmark.h>
#include <sodium.h>
#include <unistd.h>

#include <fstream>

#include "bench/source_dir.h"
#include "core/zip/zip_writer.h"
#include "shared/hex.h"
#include "update/tests/feed_server.h"
#include "update/tests/temp_files.h"
#include "update/update_feed.h"
#include "update/update_staging.h"

using namespace tavrik;

namespace {

namespace stdfs = std::filesystem;

stdfs::path update_bench_folder(const char* stem) {
    const stdfs::path dir = stdfs::temp_directory_path() / (std::string(stem) + "-" + std::to_string(getpid()));
    stdfs::remove_all(dir);
    stdfs::create_directories(dir);
    return dir;
}

void BM_VerifyAndRead256KiBList(benchmark::State& state) {
    if (sodium_init() < 0) return state.SkipWithError("libsodium didn't start");
    UpdateKey public_key{};
    unsigned char secret[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(public_key.data(), secret);
    std::string document = R"({"version":"2.0.0","channel":"beta","notes":")";
    document += std::string(256 * 1024 - 200, 'n');
    document += R"(","assets":{"linux-x86_64":{"url":"https://example.org/b.zip","sha256":"00","size":1}}})";
    std::uint8_t signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(document.data()), document.size(),
                         secret);
    const std::string signature_hex = hex_encode(std::span<const std::uint8_t>(signature, sizeof signature));
    const std::vector<UpdateKey> keys{public_key};
    for (auto _ : state) {
        Result<Manifest> manifest = parse_build_list(document, signature_hex, keys);
        if (!manifest) return state.SkipWithError(manifest.error().c_str());
        benchmark::DoNotOptimize(manifest->notes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
}
BENCHMARK(BM_VerifyAndRead256KiBList)->Unit(benchmark::kMillisecond);

void BM_Download100MiB(benchmark::State& state) {
    const stdfs::path dir = update_bench_folder("tavrik-download-bench");
    const std::string body(100u << 20, 'd');
    stdfs::create_directories(dir / "served");
    std::ofstream(dir / "served" / "b.zip", std::ios::binary) << body;
    // feed_server.py is found from the checkout.
    const stdfs::path here = stdfs::current_path();
    stdfs::current_path(bench_source_dir());
    testing_update::FeedServer server(dir / "served");
    stdfs::current_path(here);
    if (!server.running()) return state.SkipWithError("feed_server.py did not start (python3, openssl)");
    const HttpAgent agent{"tavrik/bench", server.ca_file, {}};
    const FeedAsset asset{server.base() + "/b.zip", testing_update::sha256_hex_of(body), body.size(), {}, {}};
    for (auto _ : state) {
        Result<void> got = download_verified(agent, asset, dir / "b.zip");
        if (!got) return state.SkipWithError(got.error().c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
    stdfs::remove_all(dir);
}
BENCHMARK(BM_Download100MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Unpack200MiB(benchmark::State& state) {
    const stdfs::path dir = update_bench_folder("tavrik-unpack-bench");
    const std::string program = "#!/bin/sh\n";
    const std::string part(20u << 20, 'u');
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) names.push_back("lib/part-" + std::to_string(i));
    std::vector<ZipWriteEntry> entries{{"tavrik", program}};
    for (const std::string& name : names) entries.push_back({name, part});
    Result<std::string> archive = write_zip(entries);
    if (!archive) return state.SkipWithError(archive.error().c_str());
    std::ofstream(dir / "b.zip", std::ios::binary) << *archive;
    std::ofstream(dir / "tavrik", std::ios::binary) << "old";
    for (auto _ : state) {
        Result<stdfs::path> got = unpack_update(dir / "tavrik", dir / "b.zip");
        if (!got) return state.SkipWithError(got.error().c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * part.size() * names.size()));
    stdfs::remove_all(dir);
}
BENCHMARK(BM_Unpack200MiB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
