// The label table and the decoders against Node's TextDecoder (WHATWG, full ICU): Node 20's, or
// an older one's where it already follows the standard.

#include "spell/text_encoding.h"

#include "shared/tests/outside_tools.h"
#include "spell/tests/run_tool.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tavrik {
namespace {

std::string hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string shortened(const std::string& text) {
    return text.size() > 160 ? text.substr(0, 160) + "…" : text;
}

// Node's ICU lacks these two; the standard's answers are checked by hand below.
bool node_lacks(std::string_view encoding) {
    return encoding == "iso-8859-16" || encoding == "x-user-defined";
}

// Where Node 20 itself strays from the standard, its answers are not compared: it decodes
// windows-1252 as Latin-1, and Big5 and EUC-KR through ICU's Windows code pages. Those are
// checked by hand below. GBK is asked of Node as gb18030, its decoder in the standard.
bool node_strays(std::string_view encoding) {
    return encoding == "windows-1252" || encoding == "big5" || encoding == "euc-kr";
}

// Bytes whose answers ICU (Node's too) gives differently from the standard: left out of the
// random samples, checked by hand below.
bool icu_strays_on(std::string_view encoding, unsigned char byte) {
    if (encoding == "windows-874") return (byte >= 0xDB && byte <= 0xDE) || byte >= 0xFC;
    if (encoding == "koi8-u") return byte == 0xAE || byte == 0xBE;
    return false;
}

// Runs the oracle on the request lines; one answer a line.
std::vector<std::string> ask_text_decoder(const std::vector<std::string>& requests) {
    const auto request_file = std::filesystem::temp_directory_path() / ("tavrik_text_decoder_" + std::to_string(::getpid()));
    {
        std::ofstream out(request_file, std::ios::binary);
        for (const auto& r : requests) out << r << "\n";
    }
    const auto script = std::filesystem::absolute(std::filesystem::path(TAVRIK_TEST_DATA) / "text_decoder.js");
    auto output = test::run_tool({"node", script.string(), request_file.string()});
    std::filesystem::remove(request_file);
    std::vector<std::string> answers;
    if (!output) return answers;
    std::istringstream lines(*output);
    for (std::string line; std::getline(lines, line);) answers.push_back(line);
    return answers;
}

bool have_node() {
    return test::tool_exists("node");
}

// Node before 20 (Debian 12's is 18) predates two of the standard's changes of 2023: the labels
// below, and the gb18030 decoder's table (GB18030-2022, which gbk shares) and its byte 0x80 as
// the euro sign. What this Node knows is asked once; where it lags, its answers are not
// compared (gb18030 and gbk are checked by hand below).
struct NodeKnows {
    bool labels_of_2023 = false;
    bool gb18030_of_2023 = false;
};

const NodeKnows& node_knows() {
    static const NodeKnows knows = [] {
        const auto answers = ask_text_decoder({"L unicode20utf8", "D gb18030 80fe61"});
        NodeKnows k;
        if (answers.size() == 2) {
            k.labels_of_2023 = answers[0] == "utf-8";
            k.gb18030_of_2023 = answers[1] == hex("\u20AC\u9FB5");
        }
        return k;
    }();
    return knows;
}

bool label_of_2023(std::string_view label) {
    static const std::set<std::string_view> labels = {"unicode11utf8", "unicode20utf8", "x-unicode20utf8",
                                                      "csunicode",     "iso-10646-ucs-2", "ucs-2",
                                                      "unicode",       "unicodefeff",     "unicodefffe"};
    return labels.contains(label);
}

TEST(EncodingLabels, LookupIgnoresCaseAndSurroundingSpace) {
    EXPECT_EQ(encoding_for_label("  ISO8859-1\t"), "windows-1252");
    EXPECT_EQ(encoding_for_label("UTF8"), "utf-8");
    EXPECT_EQ(encoding_for_label("tis-620"), "windows-874");
    EXPECT_EQ(encoding_for_label("KOI8-R"), "koi8-r");
    EXPECT_EQ(encoding_for_label("iso-2022-kr"), "replacement");
    EXPECT_EQ(encoding_for_label("utf-32"), std::nullopt);
    EXPECT_EQ(encoding_for_label(""), std::nullopt);
    EXPECT_EQ(encoding_for_label("cp1251x"), std::nullopt);
}

TEST(EncodingLabels, EveryLabelNamesWhatNodeNames) {
    if (!have_node()) TAVRIK_MISSING_TOOL("node is missing");
    std::vector<std::string> requests;
    for (const auto& entry : encoding_labels()) requests.push_back("L " + std::string(entry.label));
    // Labels the standard does not have.
    const std::vector<std::string> unknown = {"utf-32", "latin-1", "cp1252x", "x-mac-greek", "iso-8859-12"};
    for (const auto& label : unknown) requests.push_back("L " + label);
    const auto answers = ask_text_decoder(requests);
    ASSERT_EQ(answers.size(), requests.size());
    std::size_t i = 0;
    for (const auto& entry : encoding_labels()) {
        if (label_of_2023(entry.label) && !node_knows().labels_of_2023) {
            ++i;
            continue;
        }
        // TextDecoder refuses the replacement encoding, as it refuses unknown labels.
        const std::string expected =
            entry.encoding == "replacement" || node_lacks(entry.encoding) ? "-" : std::string(entry.encoding);
        EXPECT_EQ(answers[i], expected) << "label " << entry.label;
        ++i;
    }
    for (const auto& label : unknown) {
        EXPECT_EQ(answers[i++], "-") << label;
        EXPECT_EQ(encoding_for_label(label), std::nullopt) << label;
    }
}

std::set<std::string> all_encodings() {
    std::set<std::string> out;
    for (const auto& entry : encoding_labels()) out.insert(std::string(entry.encoding));
    out.erase("replacement");
    return out;
}

std::vector<std::string> byte_samples(const std::string& encoding, std::mt19937& rng) {
    std::vector<std::string> samples = {
        "",
        "plain ASCII",
        std::string("\xEF\xBB\xBF" "bom"),
        std::string("\xFF\xFE" "a\0", 4),
        "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",         // valid UTF-8
        "\xC3\x28\xE2\x82\xF0\x9F\x98\xC0\xAF\xED\xA0\x80\xF4\x90\x80\x80\x80",  // malformed UTF-8
        std::string("\x00\xD8\x41\x00\x00\xDC\x3D\xD8\x00\xDE\x01", 11),  // lone and paired surrogates, odd length
        "\x1B$B\x30\x21\x1B(B\x1B$",                    // ISO-2022-JP escapes, one cut short
        "\x8E\xA1\x8F\xA2\xAF\xA4\xA2\x81\x40\xFE\xFE\x81\x30\x81\x30\x84\x31\xA4\x39",
    };
    std::string all_bytes;
    for (int b = 0; b < 256; ++b) all_bytes.push_back(static_cast<char>(b));
    samples.push_back(all_bytes);
    for (int n = 0; n < 40; ++n) {
        std::string s;
        const std::size_t length = rng() % 48;
        for (std::size_t k = 0; k < length; ++k) {
            // Lean towards high bytes, where the encodings differ.
            s.push_back(static_cast<char>(rng() % 3 == 0 ? rng() % 128 : 128 + rng() % 128));
        }
        samples.push_back(s);
    }
    (void)encoding;
    return samples;
}

TEST(TextDecoding, EveryEncodingDecodesAsNodeDoes) {
    if (!have_node()) TAVRIK_MISSING_TOOL("node is missing");
    std::mt19937 rng(20261217);
    std::vector<std::pair<std::string, std::string>> cases;
    for (const auto& encoding : all_encodings()) {
        if (node_lacks(encoding) || node_strays(encoding)) continue;
        if ((encoding == "gb18030" || encoding == "gbk") && !node_knows().gb18030_of_2023) continue;
        for (auto& bytes : byte_samples(encoding, rng)) {
            std::erase_if(bytes, [&](char c) { return icu_strays_on(encoding, static_cast<unsigned char>(c)); });
            cases.emplace_back(encoding, bytes);
        }
    }
    std::vector<std::string> requests;
    for (const auto& [encoding, bytes] : cases) {
        requests.push_back("D " + (encoding == "gbk" ? std::string("gb18030") : encoding) + " " + hex(bytes));
    }
    const auto answers = ask_text_decoder(requests);
    ASSERT_EQ(answers.size(), requests.size());
    std::map<std::string, int> failures;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [encoding, bytes] = cases[i];
        const std::string ours = decode_bytes(bytes, encoding);
        if (hex(ours) != answers[i] && failures[encoding]++ < 3) {
            ADD_FAILURE() << encoding << " on " << shortened(hex(bytes)) << "\n ours " << shortened(hex(ours))
                          << "\n node " << shortened(answers[i]);
        }
    }
}

TEST(TextDecoding, ByteOrderMarkDecides) {
    struct Case {
        std::string bytes;
        const char* fallback;
        std::string expected;
    } cases[] = {
        {"\xEF\xBB\xBF" "caf\xC3\xA9", "windows-1252", "caf\xC3\xA9"},
        {std::string("\xFF\xFE" "h\0i\0", 6), "utf-8", "hi"},
        {std::string("\xFE\xFF\0h\0i", 6), "windows-1251", "hi"},
        {"caf\xE9", "windows-1252", "caf\xC3\xA9"},
        {"caf\xE9", "utf-8", "caf\xEF\xBF\xBD"},
        {"\xEF\xBB", "utf-8", "\xEF\xBF\xBD"},  // a mark cut short is no mark
    };
    for (const auto& c : cases) EXPECT_EQ(hex(decode_with_bom(c.bytes, c.fallback)), hex(c.expected)) << hex(c.bytes);
}

TEST(TextDecoding, LongLegacyTextCrossesConverterChunks) {
    std::string bytes;
    for (int i = 0; i < 20000; ++i) bytes += "\x81\x30\x81\x30\x90\x30\x81\x30";  // gb18030: U+0080, U+10000
    const std::string text = decode_bytes(bytes, "gb18030");
    std::string expected;
    for (int i = 0; i < 20000; ++i) expected += "\xC2\x80\xF0\x90\x80\x80";
    EXPECT_TRUE(text == expected) << shortened(hex(text));
}

TEST(TextDecoding, WhereIcuOrNodeStrayTheStandardHolds) {
    struct Case {
        const char* encoding;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"windows-1252", "\x80\x81\x8D\x9F\xE9", "\u20AC\u0081\u008D\u0178\u00E9"},
        {"windows-874", "\xA1\xDB\xFC\xDF", "\u0E01\uFFFD\uFFFD\u0E3F"},
        {"koi8-u", "\xAE\xBE\xC1", "\u045E\u040E\u0430"},
        {"gb18030", "\x80\xA6\xD9\xFE\x61\x84\x31\x82\x36", "\u20AC\uFE10\u9FB5\uFE10"},
        {"gbk", "a\x80\xFE\xA0", "a\u20AC\u9FBB"},
        {"big5", "\xA4\x40\x88\x62\x88\xA5\xA3\xE1", "\u4E00\u00CA\u0304\u00EA\u030C\u20AC"},
        {"euc-kr", "\xB0\xA1\x81\x41\xC9\xA1", "\uAC00\uAC02\uFFFD"},
        {"utf-16le", "\xD6\xDA\x74", "\uFFFD"},  // an open lead surrogate and a lone byte: one error
        {"utf-16be", "\xD8\x3D\xDE\x01\x41", "\U0001F601\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(hex(decode_bytes(c.bytes, c.encoding)), hex(c.text)) << c.encoding;
}

TEST(TextDecoding, EncodingsNodeLacksFollowTheStandard) {
    EXPECT_EQ(decode_bytes("a\xA4\xAA\xDE\x80\xE9", "iso-8859-16"), "a\u20AC\u0218\u021A\u0080\u00E9");
    EXPECT_EQ(decode_bytes("a\x80\xFF", "x-user-defined"), "a\uF780\uF7FF");
    EXPECT_EQ(decode_bytes("anything", "replacement"), "\uFFFD");
    EXPECT_EQ(decode_bytes("", "replacement"), "");
}

}  // namespace
}  // namespace tavrik
