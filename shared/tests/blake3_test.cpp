// BLAKE3 against the official test vectors' input (bytes i % 251) checked by @noble/hashes.

#include "shared/blake3.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shared/hex.h"
#include "shared/tests/outside_tools.h"

namespace tavrik {
namespace {

std::string vector_input(std::size_t n) {
    std::string out(n, '\0');
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<char>(i % 251);
    return out;
}

const std::size_t kVectorLengths[] = {0,    1,    1023, 1024, 1025, 2048, 2049,  3072,  3073, 4096,
                                      4097, 5120, 5121, 6144, 6145, 7168, 7169, 8192, 8193, 16384,
                                      31744, 102400};

TEST(Blake3, KnownDigests) {
    EXPECT_EQ(blake3_hex(""), "af1349b9f5f9a1a6a0404dea36dcc9499bcb25c9adc112b7cc9a93cae41f3262");
    EXPECT_EQ(blake3_hex("abc"), "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85");
}

TEST(Blake3, PiecesGiveTheWholeDigest) {
    for (std::size_t n : kVectorLengths) {
        const std::string input = vector_input(n);
        const Blake3Digest whole = blake3(input);
        for (std::size_t piece : {1u, 63u, 64u, 65u, 1000u, 1024u, 4097u}) {
            Blake3 h;
            for (std::size_t at = 0; at < n; at += piece) h.update(std::string_view(input).substr(at, piece));
            EXPECT_EQ(h.digest(), whole) << n << " bytes in pieces of " << piece;
        }
    }
}

TEST(Blake3, AgreesWithNoble) {
    const std::filesystem::path modules = std::filesystem::path(TAVRIK_SOURCE_DIR) / "third_party/npm/node_modules";
    if (std::system("command -v node >/dev/null 2>&1") != 0) TAVRIK_MISSING_TOOL("node is not installed");
    if (!std::filesystem::exists(modules / "@noble/hashes/blake3.js"))
        TAVRIK_MISSING_TOOL("@noble/hashes is not installed (run scripts/setup)");
    std::string script =
        "const {blake3}=require('@noble/hashes/blake3');"
        "for (const n of [" ;
    for (std::size_t n : kVectorLengths) script += std::to_string(n) + ",";
    script +=
        "]){const b=new Uint8Array(n);for(let i=0;i<n;i++)b[i]=i%251;"
        "console.log(Buffer.from(blake3(b,{dkLen:131})).toString('hex'));}";
    const std::string command = "NODE_PATH='" + modules.string() + "' node -e \"" + script + "\"";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buf[4096];
    for (std::size_t got; (got = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, got);
    ASSERT_EQ(::pclose(pipe), 0) << out;
    std::size_t at = 0;
    for (std::size_t n : kVectorLengths) {
        const std::size_t end = out.find('\n', at);
        ASSERT_NE(end, std::string::npos);
        Blake3 h;
        h.update(vector_input(n));
        std::vector<std::uint8_t> extended(131);
        h.extended(extended);
        EXPECT_EQ(hex_encode(extended), out.substr(at, end - at)) << n << " bytes";
        at = end + 1;
    }
}

}  // namespace
}  // namespace tavrik
