#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "shared/fault_seam.h"
#include "shared/private_temp_dir.h"
#include "shared/tests/outside_tools.h"
#include "ui/kit/fonts/font_cache.h"
#include "ui/kit/fonts/font_set.h"
#include "ui/kit/fonts/tests/fixed_system_fonts.h"
#include "ui/kit/fonts/typeset_fonts.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

TEST(FontCache, LinesAreReadAsWritten) {
    struct Row {
        std::string_view line;
        std::optional<FontCacheLine> want;
    };
    const std::vector<Row> rows = {
        {"Inter\t0\t0\t/fonts/inter.ttf", FontCacheLine{"Inter", 0, {"/fonts/inter.ttf", 0}}},
        {"Inter\t+1\t+2\t/fonts/inter-italic.ttf", FontCacheLine{"Inter", 1, {"/fonts/inter-italic.ttf", 2}}},
        {"Inter\t3\t4294967295\t/odd\tname.ttf", FontCacheLine{"Inter", 3, {"/odd\tname.ttf", 4294967295u}}},
        {"Inter\t4\t0\t/fonts/inter.ttf", std::nullopt},
        {"Inter\t0\t4294967296\t/fonts/inter.ttf", std::nullopt},
        {"Inter\t-1\t0\t/fonts/inter.ttf", std::nullopt},
        {"Inter\t\t0\t/fonts/inter.ttf", std::nullopt},
        {"Inter\t0\t0x1\t/fonts/inter.ttf", std::nullopt},
        {"Inter\t0\t/fonts/inter.ttf", std::nullopt},
        {"", std::nullopt},
    };
    for (const Row& r : rows) EXPECT_EQ(parse_font_cache_line(r.line), r.want) << r.line;

    const FontCacheMap read = parse_font_cache("A\t0\t0\t/a.ttf\r\nA\t0\t1\t/a2.ttf\nB\t2\t0\t/b.ttf\nbroken line\n");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at("A")[0], (FontFileEntry{"/a2.ttf", 1}));  // a later line for the slot wins
    EXPECT_EQ(read.at("B")[2], (FontFileEntry{"/b.ttf", 0}));
    EXPECT_EQ(parse_font_cache(font_cache_text(read)), read);
}

TEST(FontCache, ResolvingAFamilyTwiceWritesTheFileOnce) {
    const fs::path dir = private_temp_dir("font-cache").value();
    const fs::path file = dir / "fonts";
    const std::optional<SystemFace> noto = system_font_database()->match("Noto Sans", 400, false);
    ASSERT_TRUE(noto) << "fonts-noto-core is missing";
    FixedSystemFonts system({*noto});
    read_font_cache(file);
    ASSERT_TRUE(resolve_font_family(system, "Noto Sans"));
    const std::string written = run("cat '" + file.string() + "'");
    EXPECT_EQ(written, "Noto Sans\t0\t" + std::to_string(noto->index) + "\t" + noto->path + "\n");
    fs::remove(file);
    ASSERT_TRUE(resolve_font_family(system, "Noto Sans"));
    EXPECT_FALSE(fs::exists(file));  // the second answer came from the cache, which was unchanged
    EXPECT_FALSE(remember_font_family("Noto Sans", *cached_font_family("Noto Sans")));

    // A cached regular file that is gone gives nothing; there is no second look.
    {
        std::ofstream(file) << "Gone\t0\t0\t" << (dir / "missing.ttf").string() << "\n";
    }
    read_font_cache(file);
    EXPECT_EQ(resolve_font_family(FixedSystemFonts({*noto}), "Gone").has_value(), false);
    fs::remove_all(dir);
}

TEST(FontSets, PickTheFamilyForWeightAndSlant) {
    FontSet full;
    full.italic = "italic";
    full.bold = "bold";
    full.bold_italic = "bold-italic";
    FontSet bare;
    FontSet bold_only;
    bold_only.bold = "bold";
    FontSet variable = full;
    variable.variable_weight = true;
    struct Row {
        const FontSet* set;
        bool italic;
        float weight;
        FamilyChoice want;
    };
    const std::vector<Row> rows = {
        {&full, false, 400, {"proportional", false}},  {&full, false, 600, {"bold", false}},
        {&full, false, 599.9f, {"proportional", false}}, {&full, true, 700, {"bold-italic", false}},
        {&full, true, 400, {"italic", false}},          {&bare, true, 400, {"proportional", true}},
        {&bare, true, 800, {"proportional", true}},     {&bold_only, true, 700, {"bold", true}},
        {&bare, false, 900, {"proportional", false}},   {&variable, false, 900, {"proportional", false}},
        {&variable, true, 900, {"italic", false}},      {&full, false, std::nanf(""), {"proportional", false}},
    };
    for (const Row& r : rows) EXPECT_EQ(pick_font_family(*r.set, r.italic, r.weight), r.want) << r.weight << r.italic;
}

TEST(FontSets, FontFileNames) {
    for (std::string_view yes : {"/usr/share/fonts/a", "Font.TTF", "x.otf", "x.ttc", "dir/x.OTC"}) EXPECT_TRUE(looks_like_font_path(yes)) << yes;
    for (std::string_view no : {"Inter", "x.ttff", "x.tt", ".ttf", "..", "Fira Code", "x.woff"}) EXPECT_FALSE(looks_like_font_path(no)) << no;
}

std::shared_ptr<FixedSystemFonts> installed_faces() {
    std::vector<SystemFace> faces;
    const auto add = [&](const char* family, int weight, bool italic) {
        if (auto f = system_font_database()->match(family, weight, italic)) faces.push_back(*f);
    };
    for (const char* family : {"Inter", "Noto Sans", "JetBrains Mono", "DejaVu Sans Mono"})
        for (int weight : {400, 700})
            for (bool italic : {false, true}) add(family, weight, italic);
    return std::make_shared<FixedSystemFonts>(std::move(faces));
}

TEST(FontSets, BuildPutsTheSystemFacesFirst) {
    const auto system = installed_faces();
    FontRegistry registry;
    const std::string noto_first = registry.family_faces(family_proportional).at(0).file.path;

    const FontSet none = build_fonts(registry, *system, false, {});
    EXPECT_EQ(none.regular, "proportional");
    EXPECT_FALSE(none.italic || none.bold || none.note);
    EXPECT_EQ(registry.family_faces(family_proportional).at(0).file.path, noto_first);

    const FontSet set = build_fonts(registry, *system, true, {});
    const std::vector<FontData> body = registry.family_faces(family_proportional);
    ASSERT_GE(body.size(), 2u);
    EXPECT_NE(body[0].file.path.find("Inter"), std::string::npos) << body[0].file.path;
    EXPECT_EQ(body[1].file.path, noto_first);
    EXPECT_TRUE(set.variable_weight);
    EXPECT_FALSE(set.optical_size);  // Debian's Inter 4.0 beta has a wght axis only
    EXPECT_EQ(set.italic, "italic");
    EXPECT_FALSE(set.bold);  // a weight axis draws bold
    EXPECT_NE(registry.family_faces(family_monospace).at(0).file.path.find("JetBrains"), std::string::npos);
    EXPECT_FALSE(set.note);

    // Without Inter the body falls back to Noto Sans with its static bold faces.
    const FontSet noto = build_fonts(registry, *system, true, {}, SystemFontRoles{{"No Such Family", "Noto Sans"}, {"DejaVu Sans Mono"}});
    EXPECT_FALSE(noto.variable_weight);
    EXPECT_EQ(noto.bold, "bold");
    EXPECT_EQ(noto.bold_italic, "bold-italic");

    // A note font given as a file has only its regular face; a family keeps its others.
    const std::string file = registry.family_faces(family_proportional_bold).at(0).file.path;
    const FontSet by_file = build_fonts(registry, *system, true, FontChoice{file, "", false});
    ASSERT_TRUE(by_file.note);
    EXPECT_EQ(by_file.note->regular, "note");
    EXPECT_FALSE(by_file.note->italic || by_file.note->bold);
    EXPECT_EQ(pick_font_family(*by_file.note, true, 700), (FamilyChoice{"note", true}));
    const FontSet by_family = build_fonts(registry, *system, true, FontChoice{"Noto Sans", "", false});
    ASSERT_TRUE(by_family.note);
    EXPECT_EQ(by_family.note->italic, "note-italic");
    EXPECT_EQ(by_family.note->bold, "note-bold");
    EXPECT_EQ(build_fonts(registry, *system, true, FontChoice{"No Such Family", "", false}).note, nullptr);
}

TEST(FontSets, LigaturesOffRenamesTheFeaturesOfTheCodeFont) {
    const auto system = installed_faces();
    FontRegistry registry;
    build_fonts(registry, *system, true, FontChoice{"", "", true});
    const FontData code = registry.family_faces(family_monospace).at(0);
    ASSERT_NE(code.file.path.find("JetBrains"), std::string::npos) << "fonts-jetbrains-mono is missing";
    const std::optional<FontBytes> original = map_font_file(code.file.path);
    ASSERT_TRUE(original);
    EXPECT_NE(code.file.bytes, original->bytes);  // a stripped copy

    const fs::path dir = private_temp_dir("ligatures").value();
    const fs::path stripped = dir / "stripped.ttf";
    std::ofstream(stripped, std::ios::binary) << *code.file.bytes;

    const std::string python = "/usr/bin/python3";
    if (run(python + " -c 'import fontTools' 2>&1 && echo ok").find("ok") == std::string::npos)
        TAVRIK_MISSING_TOOL("python3-fonttools is missing");
    const std::string tags = run(python + " -c \"import sys; from fontTools.ttLib import TTFont; f = TTFont(sys.argv[1]); "
                                          "print(' '.join(sorted(set(r.FeatureTag for r in f['GSUB'].table.FeatureList.FeatureRecord))))\" '" +
                                 stripped.string() + "'");
    EXPECT_NE(tags.find("cal_"), std::string::npos) << tags;
    EXPECT_EQ(tags.find("calt"), std::string::npos) << tags;

    if (run("command -v hb-shape").empty()) TAVRIK_MISSING_TOOL("hb-shape (libharfbuzz-bin) is missing");
    const std::string before = run("hb-shape '" + code.file.path + "' -- '->'");
    const std::string after = run("hb-shape '" + stripped.string() + "' -- '->'");
    EXPECT_NE(before.find(".liga"), std::string::npos) << before;
    EXPECT_NE(after.find("hyphen=0"), std::string::npos) << after;
    EXPECT_NE(after.find("greater=1"), std::string::npos) << after;
    fs::remove_all(dir);

    // Data without a GSUB table, or cut short, comes back as it was.
    for (std::string bytes : {std::string("\0\1\0\0\0\0", 6), std::string("ttcf"), std::string(), original->bytes->substr(0, 300)}) {
        const FontData data{FontBytes{std::make_shared<const std::string>(bytes), ""}, 0};
        EXPECT_EQ(strip_code_ligatures(data).file.bytes, data.file.bytes);
    }
}

TEST(FontSets, FamilyListAndLoader) {
    const FixedSystemFonts system({
        {"/a", 0, {"arial"}, 400, false, false},
        {"/b", 0, {"Arial"}, 400, false, false},
        {"/c", 0, {"abc"}, 400, false, false},
        {"/d", 0, {"Ab", "Ab Other"}, 400, false, true},
        {"/e", 0, {"Ab"}, 700, false, false},
        {"/f", 0, {".Hidden"}, 400, false, false},
        {"/g", 0, {}, 400, false, false},
    });
    const std::vector<FontFamilyEntry> list = build_font_family_list(system);
    EXPECT_EQ(list, (std::vector<FontFamilyEntry>{{"Ab", true}, {"abc", false}, {"Arial", false}, {"arial", false}}));

    EXPECT_FALSE(font_list_ready());
    std::atomic<bool> repainted{false};
    start_font_loader(std::make_shared<FixedSystemFonts>(system), [&] { repainted = true; });
    for (int i = 0; i < 500 && !font_list_ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(font_list_ready());
    EXPECT_EQ(font_family_list(), list);
    for (int i = 0; i < 100 && !repainted; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(repainted);
}

// The loader is started once a process, so each failure runs in a child of its own: the list
// is ready, empty (the embedded face alone), and the program goes on.
TEST(FontSetsDeathTest, ALoaderWithNoThreadOrNoMemoryLeavesTheEmbeddedFace) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FixedSystemFonts system({{"/a", 0, {"Arial"}, 400, false, false}});
    for (const FaultSite site : {FaultSite::font_loader, FaultSite::font_listing}) {
        for (const Fault fault : {Fault::no_thread, Fault::out_of_memory}) {
            if (site == FaultSite::font_listing && fault == Fault::no_thread) continue;
            EXPECT_EXIT(
                {
                    arm_fault(site, fault);
                    start_font_loader(std::make_shared<FixedSystemFonts>(system), nullptr);
                    for (int i = 0; i < 500 && !font_list_ready(); ++i)
                        std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    std::_Exit(font_list_ready() && font_family_list().empty() ? 0 : 1);
                },
                ::testing::ExitedWithCode(0), "")
                << static_cast<int>(site) << " " << static_cast<int>(fault);
        }
    }
}

TEST(FontSets, TypesetterFilesAndTheBodyFile) {
    const auto system = installed_faces();
    const auto [text, code] = system_font_files(*system, {});
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text[0].path.find("Inter"), std::string::npos);
    ASSERT_TRUE(code);
    EXPECT_NE(code->path.find("JetBrains"), std::string::npos);
    const std::optional<std::string> body = body_font_path(*system);
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, text[0].path);
    EXPECT_EQ(body_font_path(FixedSystemFonts({})), std::nullopt);
}

TEST(FontSets, TheTypesetterSeesNewFontsByTheChangeCounter) {
    const std::uint64_t before = typeset_fonts_generation();
    const auto [text, code] = system_font_files(*installed_faces(), {});
    set_typeset_fonts(TypesetFonts{text, code});
    EXPECT_EQ(typeset_fonts_generation(), before + 1);
    EXPECT_EQ(typeset_fonts()->text.size(), text.size());
    set_typeset_fonts({});
    EXPECT_EQ(typeset_fonts_generation(), before + 2);
    EXPECT_TRUE(typeset_fonts()->text.empty());
}

}  // namespace
}  // namespace tavrik
