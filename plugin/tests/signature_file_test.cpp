#include "plugin/signature_file.h"

#include <gtest/gtest.h>

#include "plugin/tests/record_test_util.h"

using namespace tavrik;
using tavrik::record_test::hex;
using tavrik::record_test::read_data;

TEST(SignatureFile, ThePackersRecordIsWrittenByteForByteAndReadsBack) {
    Signatures s{std::string(kSignatureFormat), {{"author", hex("1a", 32), hex("5a", 64)}}};
    auto text = signatures_text(s);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(*text, read_data("signature_packed.toml"));
    auto back = read_signature_file(*text);
    ASSERT_TRUE(back.ok());
    const auto& record = std::get<Signatures>(*back);
    ASSERT_EQ(record.signature.size(), 1u);
    EXPECT_EQ(record.signature[0].role, "author");
    EXPECT_EQ(record.signature[0].key.size(), 64u);
    EXPECT_EQ(record.signature[0].sig.size(), 128u);
    EXPECT_EQ(record, s);
}

TEST(SignatureFile, ReadsAnyLayoutAndDropsKeysItDoesNotKnow) {
    struct Case {
        std::string text;
        std::vector<SignatureEntry> entries;
    } cases[] = {
        {"format = \"tavrik-signature 2\"\n", {}},
        {"format = \"tavrik-signature 2\"\nsignature = []\n", {}},
        {"format = \"tavrik-signature 2\"\nextra = 1\n[[signature]]\nrole = \"registry\"\nkey = \"K\"\nsig = \"S\"\nnote = true\n"
         "[[signature]]\nrole = \"author\"\nkey = \"k\"\nsig = \"s\"\n",
         {{"registry", "K", "S"}, {"author", "k", "s"}}},
        {"signature = [{ role = \"who\", sig = \"s\", key = \"k\" }]\nformat = \"tavrik-signature 2\"\n", {{"who", "k", "s"}}},
    };
    for (const auto& c : cases) {
        auto r = read_signature_file(c.text);
        ASSERT_TRUE(r.ok()) << c.text << r.error();
        EXPECT_EQ(std::get<Signatures>(*r).signature, c.entries) << c.text;
    }
}

TEST(SignatureFile, RefusalsInTheirOrder) {
    const std::string unknown(kSignatureUnknownKind), other(kSignatureOtherFormat), missing(kSignatureMissing);
    struct Case {
        std::string bytes;
        std::string message;
    } cases[] = {
        {"format = \"tavrik-signature 2\xff\"\n", std::string(kSignatureNotText)},
        {"ed25519 \xc3", std::string(kSignatureNotText)},
        {"ed25519 abcd", missing},
        {"ed25519 abcd\n", missing},
        {"ed25519 ", missing},
        {"format = \"tavrik-signature 2\"\n[[signature]]\nrole = \"author\"\nkey = \"k\"\n", unknown},
        {"format = \"tavrik-signature 2\"\nformat = \"tavrik-signature 2\"\n", unknown},
        {"format = 2\n", unknown},
        {"[[signature]]\nrole = \"author\"\nkey = \"k\"\nsig = \"s\"\n", unknown},
        {"format = \"tavrik-signature 2\"\nsignature = { role = \"author\", key = \"k\", sig = \"s\" }\n", unknown},
        {"not toml at all", unknown},
        {"", unknown},
        {"ed25519", unknown},
        {"format = \"tavrik-signature 3\"\n", other},
        {"format = \"Tavrik-Signature 2\"\n", other},
        {"format = \" tavrik-signature 2\"\n", other},
    };
    for (const auto& c : cases) {
        auto r = read_signature_file(c.bytes);
        ASSERT_FALSE(r.ok()) << c.bytes;
        EXPECT_EQ(r.error(), c.message) << c.bytes;
    }
}

TEST(SignatureFile, TheOlderFormIsNeverReadAsToml) {
    struct Case {
        std::string bytes;
        std::string key;
        std::string sig;
    } cases[] = {
        {"ed25519 KEY\nSIG\n", "KEY", "SIG"},
        {"ed25519 KEY\r\nSIG\r\nanything = [\n", "KEY", "SIG"},
        {"ed25519 KEY\nSIG", "KEY", "SIG"},
        {"ed25519 format = \"tavrik-signature 2\"\n\n", "format = \"tavrik-signature 2\"", ""},
    };
    for (const auto& c : cases) {
        auto r = read_signature_file(c.bytes);
        ASSERT_TRUE(r.ok()) << c.bytes;
        EXPECT_EQ(std::get<OlderSignature>(*r), (OlderSignature{c.key, c.sig})) << c.bytes;
    }
}

TEST(SignatureFile, WritingATextThatIsNotUtf8Fails) {
    Signatures s{std::string(kSignatureFormat), {{"author", "\xff", "s"}}};
    EXPECT_FALSE(signatures_text(s).ok());
    Signatures none{std::string(kSignatureFormat), {}};
    auto text = signatures_text(none);
    ASSERT_TRUE(text.ok());
    EXPECT_EQ(std::get<Signatures>(*read_signature_file(*text)), none);
}
