// Fixtures made by tools/make_fixtures.mjs with yjs: every content kind, collected and merged
// documents, a Skip struct, pending updates and cursors. Each is read as yjs reads it, and
// survives damage: cut at every byte or with a bit flipped, it is refused with the document
// unchanged, or imported; never a crash.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "crdt/cursor.h"
#include "crdt/page_doc.h"
#include "shared/hex.h"

namespace tavrik::crdt {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Fixture {
    std::string name;
    std::vector<Bytes> parts;
    std::string text;
    Bytes version;
    Bytes exported;
    nlohmann::json cursors;
};

Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

const std::vector<Fixture>& fixtures() {
    static const std::vector<Fixture> all = [] {
        const std::filesystem::path data = TAVRIK_TEST_DATA;
        std::ifstream in(data / "fixtures.json");
        const auto manifest = nlohmann::json::parse(in, nullptr, false);
        std::vector<Fixture> out;
        if (!manifest.is_array()) return out;
        for (const auto& f : manifest) {
            Fixture fx{f["name"], {}, f["text"], *hex_decode(f["version"].get<std::string>()),
                       *hex_decode(f["export"].get<std::string>()), f.value("cursors", nlohmann::json::array())};
            const int parts = f["parts"];
            for (int i = 0; i < parts; ++i) {
                const std::string file = fx.name + (parts > 1 ? "." + std::to_string(i) : "") + ".bin";
                fx.parts.push_back(read_file(data / file));
            }
            out.push_back(std::move(fx));
        }
        return out;
    }();
    return all;
}

PageDoc fresh() {
    PageDoc page;
    page.doc.client_id = 999;
    return page;
}

TEST(CrdtFixtures, ReadAsYjsReadsThem) {
    ASSERT_GE(fixtures().size(), 10u);
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        PageDoc page = fresh();
        for (const Bytes& part : f.parts) ASSERT_TRUE(import_update(page, part).ok());
        EXPECT_EQ(page_text(page), f.text);
        EXPECT_EQ(page_version(page), f.version);
        EXPECT_EQ(page_snapshot(page), f.exported);
        // What we export reads back to the same document.
        auto again = load_page_snapshot(page_snapshot(page));
        ASSERT_TRUE(again.ok()) << again.error();
        EXPECT_EQ(page_snapshot(*again), page_snapshot(page));
    }
}

TEST(CrdtFixtures, YjsCursorsResolveHereAsInYjs) {
    for (const Fixture& f : fixtures()) {
        if (f.cursors.empty()) continue;
        PageDoc page = fresh();
        for (const Bytes& part : f.parts) ASSERT_TRUE(import_update(page, part).ok());
        const std::u16string units = utf16_of(page_text(page));
        for (const auto& c : f.cursors) {
            SCOPED_TRACE(c.dump());
            const auto at = resolve_cursor(page, *hex_decode(c["cursor"].get<std::string>()));
            ASSERT_EQ(at.has_value(), !c["resolved"].is_null());
            if (!at) continue;
            const std::string text = page_text(page);
            EXPECT_EQ(utf16_of(std::string_view(text).substr(0, utf8_byte_of_char(text, at->value))).size(),
                      c["resolved"].get<std::size_t>());
        }
    }
}

// Imports the damaged bytes into a document that already holds text: refused and unchanged,
// or imported.
void expect_all_or_nothing(PageDoc& page, const Bytes& damaged) {
    const Bytes before = page_snapshot(page);
    const std::string text = page_text(page);
    auto result = import_update(page, damaged);
    if (!result.ok()) {
        ASSERT_EQ(page_snapshot(page), before);
        ASSERT_EQ(page_text(page), text);
    }
    // Whatever it holds now still exports and reloads.
    auto reloaded = load_page_snapshot(page_snapshot(page));
    ASSERT_TRUE(reloaded.ok()) << reloaded.error();
    ASSERT_EQ(page_text(*reloaded), page_text(page));
}

TEST(CrdtFixtures, DamagedBytesAreRefusedOrImported) {
    for (const Fixture& f : fixtures()) {
        SCOPED_TRACE(f.name);
        for (std::size_t part = 0; part < f.parts.size(); ++part) {
            const Bytes& bytes = f.parts[part];
            auto base = [&] {
                PageDoc page = fresh();
                EXPECT_TRUE(replace_page_text(page, "base text"));
                for (std::size_t k = 0; k < part; ++k) EXPECT_TRUE(import_update(page, f.parts[k]).ok());
                return page;
            };
            for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
                PageDoc page = base();
                const Bytes damaged(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
                expect_all_or_nothing(page, damaged);
            }
            for (std::size_t at = 0; at < bytes.size(); ++at) {
                for (int bit = 0; bit < 8; ++bit) {
                    PageDoc page = base();
                    Bytes damaged = bytes;
                    damaged[at] ^= static_cast<std::uint8_t>(1 << bit);
                    expect_all_or_nothing(page, damaged);
                    if (HasFatalFailure()) return;
                }
            }
        }
    }
}

}  // namespace
}  // namespace tavrik::crdt
