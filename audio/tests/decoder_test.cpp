// Sound files made by the encoders themselves, decoded as they play and held against what sox
// decodes from the same file.
#include "audio/decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shared/tests/outside_tools.h"

namespace tavrik::audio {
namespace {

namespace stdfs = std::filesystem;

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

bool have(const char* tool) { return run(std::string("command -v ") + tool); }

std::string read_all(const stdfs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// sox's own decoding as interleaved 32-bit floats.
std::vector<float> sox_floats(const stdfs::path& file) {
    const stdfs::path out = file.string() + ".f32";
    if (!run("sox '" + file.string() + "' -t f32 '" + out.string() + "'")) return {};
    const std::string bytes = read_all(out);
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

std::vector<float> decode_all(Source& source) {
    std::vector<float> samples;
    while (std::optional<float> s = source.next_sample()) samples.push_back(*s);
    return samples;
}

struct Files : ::testing::Test {
    stdfs::path dir;
    void SetUp() override {
        for (const char* tool : {"sox", "flac", "lame", "oggenc"})
            if (!have(tool)) TAVRIK_MISSING_TOOL(std::string(tool) + " is needed to make the test's sound files");
        char name[] = "/tmp/tavrik-decode-XXXXXX";
        ASSERT_TRUE(mkdtemp(name));
        dir = name;
        // Two seconds of a stereo chord at 44.1 kHz, 16 bits, then each encoder's file of it.
        ASSERT_TRUE(run("sox -n -r 44100 -c 2 -b 16 '" + (dir / "a.wav").string() +
                        "' synth 2 sine 440 sine 660 gain -3"));
        ASSERT_TRUE(run("flac -s -o '" + (dir / "a.flac").string() + "' '" + (dir / "a.wav").string() + "'"));
        ASSERT_TRUE(run("lame --quiet '" + (dir / "a.wav").string() + "' '" + (dir / "a.mp3").string() + "'"));
        ASSERT_TRUE(run("oggenc -Q -o '" + (dir / "a.ogg").string() + "' '" + (dir / "a.wav").string() + "'"));
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir.empty()) stdfs::remove_all(dir, ec);
    }
    std::unique_ptr<Source> open(const char* name, DecodeOptions options = {}) {
        Result<std::unique_ptr<Source>> decoded = decode_bytes(read_all(dir / name), options);
        EXPECT_TRUE(decoded) << name << ": " << (decoded ? "" : decoded.error());
        return decoded ? std::move(*decoded) : nullptr;
    }
};

TEST_F(Files, WavAndFlacDecodeExactlyAsSoxDoes) {
    for (const char* name : {"a.wav", "a.flac"}) {
        std::unique_ptr<Source> source = open(name);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->channels(), 2);
        EXPECT_EQ(source->sample_rate(), 44100u);
        ASSERT_TRUE(source->total_duration());
        EXPECT_EQ(*source->total_duration(), std::chrono::seconds(2)) << name;
        const std::vector<float> ours = decode_all(*source);
        const std::vector<float> theirs = sox_floats(dir / name);
        ASSERT_EQ(ours.size(), 2u * 2 * 44100) << name;
        EXPECT_EQ(ours, theirs) << name;
        EXPECT_TRUE(source->exhausted());
    }
}

TEST_F(Files, LossyFilesDecodeToTheirLengthAndTheirTone) {
    for (const char* name : {"a.mp3", "a.ogg"}) {
        std::unique_ptr<Source> source = open(name);
        ASSERT_TRUE(source);
        EXPECT_EQ(source->channels(), 2) << name;
        EXPECT_EQ(source->sample_rate(), 44100u) << name;
        const std::vector<float> ours = decode_all(*source);
        // The encoders add their own padding; the frames stay within 0.1 s of two seconds.
        const double seconds = static_cast<double>(ours.size()) / 2 / 44100;
        EXPECT_NEAR(seconds, 2.0, 0.1) << name;
        float loudest = 0.0f;
        for (float s : ours) loudest = std::max(loudest, std::fabs(s));
        EXPECT_GT(loudest, 0.3f) << name;
        EXPECT_LE(loudest, 1.0f) << name;
    }
}

TEST_F(Files, ASeekMovesAndALoopStartsAgain) {
    std::unique_ptr<Source> whole = open("a.flac");
    ASSERT_TRUE(whole);
    const std::vector<float> all = decode_all(*whole);

    std::unique_ptr<Source> source = open("a.flac");
    ASSERT_TRUE(source->seek(std::chrono::milliseconds(1500)));
    const std::vector<float> rest = decode_all(*source);
    ASSERT_EQ(rest.size(), all.size() / 4);
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), all.end() - static_cast<std::ptrdiff_t>(rest.size())));

    std::unique_ptr<Source> looped = open("a.wav", DecodeOptions{true});
    EXPECT_FALSE(looped->total_duration()) << "a loop has no end";
    for (std::size_t i = 0; i < all.size() * 2 + 10; ++i) ASSERT_TRUE(looped->next_sample()) << i;
}

TEST(Decoder, BytesThatArentASoundSayWhy) {
    for (std::string bytes : {std::string(), std::string("plain words, not a sound file at all"), std::string(5000, '\0')}) {
        Result<std::unique_ptr<Source>> decoded = decode_bytes(bytes);
        ASSERT_FALSE(decoded);
        EXPECT_FALSE(decoded.error().empty());
    }
}

}  // namespace
}  // namespace tavrik::audio
