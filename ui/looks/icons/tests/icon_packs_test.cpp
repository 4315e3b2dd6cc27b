#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "shared/private_temp_dir.h"
#include "ui/looks/icons/file_icons.h"
#include "ui/looks/icons/icon_decode.h"
#include "ui/looks/icons/icon_pack_folders.h"
#include "ui/looks/icons/icon_pack_loader.h"
#include "ui/kit/paint/icon_svg.h"
#include "ui/looks/icons/pack_toml.h"
#include "ui/looks/icons/tests/fake_texture_maker.h"
#include "ui/looks/icons/tests/test_pictures.h"
#include "ui/kit/paint/icon_names.h"
#include "ui/kit/paint/icon_pictures.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

fs::path packs() { return fs::path(TAVRIK_TEST_DATA) / "packs"; }


void write_file(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

class IconPacks : public ::testing::Test {
protected:
    void SetUp() override {
        maker = std::make_shared<FakeTextureMaker>();
        set_texture_maker(maker);
    }
    void TearDown() override { set_texture_maker(nullptr); }
    const FakeTextureMaker::Made& made_for(const IconPack& pack, Icon icon) {
        return maker->made.at(reinterpret_cast<std::intptr_t>(pack.pictures.at(icon).texture->id()));
    }
    std::shared_ptr<FakeTextureMaker> maker;
};

TEST_F(IconPacks, APackWithoutSettingsIsNamedAfterItsFolderAndTinted) {
    const IconPack pack = load_icon_pack(packs() / "plain");
    EXPECT_EQ(pack.name, "plain");
    EXPECT_TRUE(pack.problems.empty());
    ASSERT_EQ(pack.pictures.size(), 1u);
    const PackPicture& plus = pack.pictures.at(Icon(IconKind::Plus));
    EXPECT_TRUE(plus.tint);
    const FakeTextureMaker::Made& made = made_for(pack, Icon(IconKind::Plus));
    EXPECT_EQ(made.name, "icon-plain-plus");
    EXPECT_EQ(made.pixels.width, 64u);
    // A mask: every pixel white with its own alpha.
    EXPECT_EQ(made.pixels.rgba[0], 255);
    EXPECT_EQ(made.pixels.rgba[3], 255);
}

TEST_F(IconPacks, RasterPicturesWinOverVectorOnesAndTheLoserIsFreed) {
    const IconPack pack = load_icon_pack(packs() / "both");
    ASSERT_EQ(pack.pictures.size(), 1u);
    EXPECT_FALSE(pack.pictures.at(Icon(IconKind::Plus)).tint);
    const FakeTextureMaker::Made& made = made_for(pack, Icon(IconKind::Plus));
    EXPECT_EQ(made.pixels.width, 64u);
    EXPECT_EQ(made.pixels.rgba[1], 255);  // the PNG's green, its own colours kept
    EXPECT_EQ(made.pixels.rgba[0], 0);
    EXPECT_EQ(maker->released.size(), 1u);  // the SVG's texture
}

TEST_F(IconPacks, PictureFileNamesAndUnreadableFiles) {
    const IconPack pack = load_icon_pack(packs() / "names");
    EXPECT_EQ(pack.name, "Names");
    // readme.txt is no picture file of a pack and is passed over; a picture that can't be read is told.
    EXPECT_EQ(pack.problems, (std::vector<std::string>{"\u201cbroken.png\u201d couldn't be read as an image"}));
    ASSERT_EQ(pack.pictures.size(), 1u);
    const FakeTextureMaker::Made& made = made_for(pack, Icon(IconKind::StarOn));
    EXPECT_EQ(made.pixels.width, 64u);  // 4 by 2 fitted: the longer side 64
    EXPECT_EQ(made.pixels.height, 32u);
    EXPECT_EQ(made.pixels.rgba[3], 128);
    EXPECT_EQ(made.pixels.rgba[0], 128);  // tinted: white with its alpha
}

TEST_F(IconPacks, FolderAndFilePicturesGiveSidebarIcons) {
    const IconPack pack = load_icon_pack(packs() / "folders");
    const std::optional<Icon> projects = icon_from_name("folder-projects");
    ASSERT_TRUE(projects && projects->is_named());
    EXPECT_EQ(custom_icon_fallback(projects->custom), Icon(IconKind::Folder));
    EXPECT_EQ(folder_icon(pack, "Projects", false), *projects);
    EXPECT_EQ(folder_icon(pack, " Projects ", true), *projects);
    EXPECT_EQ(folder_icon(pack, "Other", true), Icon(IconKind::FolderOpen));
    const Icon log = *icon_from_name("file-log");
    EXPECT_EQ(custom_icon_fallback(log.custom), Icon(IconKind::Attachment));
    EXPECT_EQ(file_icon(pack, "logs/today.LOG"), log);
    EXPECT_EQ(file_icon(pack, "notes/a.md"), Icon(IconKind::File));
    // Without pictures the built-in answer comes straight away.
    EXPECT_EQ(folder_icon(builtin_icon_pack(), "Projects", false), Icon(IconKind::Folder));
    EXPECT_EQ(file_icon(builtin_icon_pack(), "today.log"), Icon(IconKind::FileText));
}

TEST_F(IconPacks, SettingsOfTheWrongTypeAndFileLooks) {
    const IconPack loose = load_icon_pack(packs() / "loose");
    EXPECT_EQ(loose.problems, (std::vector<std::string>{"[files] is a table of extensions"}));
    EXPECT_TRUE(loose.pictures.at(Icon(IconKind::Plus)).tint);

    const IconPack broken = load_icon_pack(packs() / "broken");
    ASSERT_EQ(broken.problems.size(), 1u);
    EXPECT_TRUE(broken.problems[0].starts_with("pack.toml: ")) << broken.problems[0];
    EXPECT_NE(broken.problems[0].find("line 1"), std::string::npos) << broken.problems[0];
    EXPECT_EQ(broken.name, "broken");

    const IconPack pack = load_icon_pack(packs() / "files");
    EXPECT_EQ(pack.name, "File looks");
    EXPECT_EQ(pack.problems, (std::vector<std::string>{
                                 "[files] \u201cbad\u201d: an icon's name, or { icon, color }",
                                 "[files] \u201cMD\u201d and \u201cmd\u201d say the same kind of file: \u201cMD\u201d is taken",
                                 "[files] \u201cq\u201d: \u201cBad Name!\u201d isn't an icon's name",
                                 "[files] \u201cr\u201d: an icon's name, or { icon, color }",
                                 "[files] \u201cx\u201d: \u201cred\u201d isn't a color",
                             }));
    EXPECT_EQ(pack_file_look(pack, "Md"), (FileLookEntry{Icon(IconKind::FileText), std::nullopt}));
    EXPECT_EQ(pack_file_look(pack, "x"), (FileLookEntry{Icon(IconKind::Plus), std::nullopt}));
    const std::optional<FileLookEntry> log = pack_file_look(pack, "log");
    ASSERT_TRUE(log && log->icon);
    EXPECT_EQ(icon_name(*log->icon), "pack.log-mark");
    EXPECT_EQ(log->color, Color32::rgb(0x33, 0xaa, 0x55));
    EXPECT_EQ(pack_file_look(pack, "q"), (FileLookEntry{}));
    EXPECT_EQ(pack_file_look(pack, ""), std::nullopt);
    EXPECT_EQ(file_icon(pack, "README.md"), Icon(IconKind::FileText));
    EXPECT_EQ(file_icon(pack, "a/b.x"), Icon(IconKind::Plus));
}

TEST_F(IconPacks, FileIconsOfTheBuiltInPack) {
    const IconPack pack = builtin_icon_pack();
    EXPECT_EQ(pack.name, "tavrik");
    const std::vector<std::pair<std::string_view, IconKind>> rows = {
        {"notes/idea.md", IconKind::File},       {"plans/board.canvas", IconKind::Canvas},
        {"sketch.excalidraw", IconKind::Pen},    {"photo.JPG", IconKind::Image},
        {"LICENSE", IconKind::Attachment},       {"src/main.rs", IconKind::FileCode},
        {"run.sh", IconKind::FileShell},         {"data.json", IconKind::FileData},
        {"backup.zip", IconKind::FileArchive},   {"song.mp3", IconKind::Music},
        {"clip.mp4", IconKind::Film},            {"thing.unknownext", IconKind::Attachment},
        {"Makefile", IconKind::FileCode},
    };
    for (const auto& [path, kind] : rows) EXPECT_EQ(file_icon(pack, path), Icon(kind)) << path;
}

TEST_F(IconPacks, HugePicturesAreRefusedFromTheirHeader) {
    // A real 60,000 by 1 picture, and a header claiming 60,000 by 60,000 that would need 14 GB.
    EXPECT_EQ(decode_icon_picture(png_bytes(60000, 1, {1, 2, 3, 255})), std::nullopt);
    std::string header = png_bytes(1, 1, {1, 2, 3, 255});
    const char big[] = {0, 0, static_cast<char>(0xEA), 0x60};
    header.replace(16, 4, big, 4);
    header.replace(20, 4, big, 4);
    EXPECT_EQ(decode_icon_picture(header), std::nullopt);
    EXPECT_TRUE(decode_icon_picture(png_bytes(4096, 1, {1, 2, 3, 255})).has_value());
    EXPECT_EQ(decode_icon_picture(std::string(max_picture_file_bytes + 1, 'x')), std::nullopt);

    const fs::path dir = private_temp_dir("icon-packs").value() / "huge";
    write_file(dir / "plus.png", png_bytes(60000, 1, {1, 2, 3, 255}));
    const IconPack pack = load_icon_pack(dir);
    EXPECT_EQ(pack.problems, (std::vector<std::string>{"\u201cplus.png\u201d couldn't be read as an image"}));
    EXPECT_TRUE(pack.pictures.empty());
    fs::remove_all(dir.parent_path());
}

TEST_F(IconPacks, SvgReferencesToOtherFilesLoadNothing) {
    const fs::path dir = private_temp_dir("icon-packs").value();
    write_file(dir / "red.png", png_bytes(8, 8, {255, 0, 0, 255}));
    const std::string image = "file://" + (dir / "red.png").string();
    for (const std::string& href : {std::string("file:///etc/hostname"), image, std::string("red.png")}) {
        const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                                "width='16' height='16'><image href='" + href + "' xlink:href='" + href +
                                "' width='16' height='16'/></svg>";
        std::optional<RgbaPixels> px = render_icon_svg(svg);
        ASSERT_TRUE(px) << href;
        EXPECT_TRUE(std::all_of(px->rgba.begin(), px->rgba.end(), [](std::uint8_t v) { return v == 0; })) << href;
    }
    fs::remove_all(dir);
}

TEST_F(IconPacks, SvgPicturesAreFittedAndCentred) {
    std::optional<RgbaPixels> px = render_icon_svg(
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='100'><rect width='200' height='100' fill='#fff'/></svg>");
    ASSERT_TRUE(px);
    ASSERT_EQ(px->width, 64u);
    const auto alpha = [&](int x, int y) { return px->rgba[(static_cast<std::size_t>(y) * 64 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(32, 15), 0);
    EXPECT_EQ(alpha(32, 16), 255);
    EXPECT_EQ(alpha(32, 47), 255);
    EXPECT_EQ(alpha(32, 48), 0);
    EXPECT_EQ(alpha(0, 32), 255);
    EXPECT_EQ(render_icon_svg("not svg at all"), std::nullopt);
    EXPECT_EQ(render_icon_svg("<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'>" +
                              std::string(max_svg_text_bytes, ' ') + "</svg>"),
              std::nullopt);
    EXPECT_EQ(render_icon_svg("<svg xmlns='http://www.w3.org/2000/svg'>\xff</svg>"), std::nullopt);
}

TEST(PackToml, ReadsKnownKeysInByteOrder) {
    Result<PackToml> read = read_pack_toml("name = 3\ntint = false\nother = 1\n[files]\nb = 'x'\nB = { color = '#fff', extra = 1 }\n");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->name, std::nullopt);
    EXPECT_EQ(read->tint, false);
    ASSERT_EQ(read->files.size(), 2u);
    EXPECT_EQ(read->files[0].first, "B");
    EXPECT_EQ(read->files[0].second.value(), (FileLook{std::nullopt, "#fff"}));
    EXPECT_EQ(read->files[1].second.value(), (FileLook{"x", std::nullopt}));
    EXPECT_FALSE(read_pack_toml("a = ").ok());
    // Bytes that made toml++ assert: a problem, not a crash.
    std::ifstream in(fs::path(TAVRIK_TEST_DATA) / "broken_key.toml", std::ios::binary);
    const std::string broken((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(broken.empty());
    EXPECT_FALSE(read_pack_toml(broken).ok());
}

TEST(IconPackFolders, ListingFindingAndNames) {
    const std::vector<PluginIconFolder> none;
    EXPECT_EQ(list_icon_packs(std::nullopt, none), (std::vector<IconPackEntry>{{"builtin", "Built-in"}}));
    EXPECT_TRUE(icon_pack_exists(std::nullopt, none, "builtin"));

    const fs::path home = private_temp_dir("icon-packs").value();
    fs::create_directories(home / "icons" / "zen");
    fs::create_directories(home / "icons" / "Alpha");
    write_file(home / "icons" / "loose-file", "x");
    fs::create_directories(home / "plugins" / "kanban" / "art");
    const std::vector<PluginIconFolder> plugins = {
        {"kanban", "Kanban boards", home / "plugins" / "kanban", fs::path("art")},
        {"plain", "No icons", home / "plugins" / "plain", std::nullopt},
        {"sly", "Climbs out", home / "plugins" / "sly", fs::path("../kanban/art")},
    };
    EXPECT_EQ(list_icon_packs(home, plugins), (std::vector<IconPackEntry>{{"builtin", "Built-in"},
                                                                         {"Alpha", "Alpha"},
                                                                         {"zen", "zen"},
                                                                         {"kanban/icons", "Kanban boards"}}));
    EXPECT_EQ(icon_pack_folder(home, plugins, "kanban/icons"), home / "plugins" / "kanban" / "art");
    EXPECT_EQ(icon_pack_folder(home, plugins, "plain/icons"), std::nullopt);
    EXPECT_FALSE(icon_pack_exists(home, plugins, "plain/icons"));
    EXPECT_EQ(icon_pack_folder(home, plugins, "sly/icons"), std::nullopt);
    EXPECT_EQ(icon_pack_folder(home, plugins, "gone/icons"), std::nullopt);
    EXPECT_EQ(icon_pack_folder(home, plugins, "builtin"), std::nullopt);
    EXPECT_EQ(icon_pack_folder(home, plugins, "zen"), home / "icons" / "zen");
    EXPECT_TRUE(icon_pack_exists(home, plugins, "zen"));
    EXPECT_FALSE(icon_pack_exists(home, plugins, "loose-file"));
    EXPECT_FALSE(icon_pack_exists(home, plugins, "missing"));
    for (std::string_view id : {"..", "../zen", "/etc", ".", ""}) EXPECT_EQ(icon_pack_folder(home, plugins, id), std::nullopt) << id;
    EXPECT_EQ(load_icon_pack_by_id(home, plugins, "missing").name, "missing");
    EXPECT_EQ(load_icon_pack_by_id(home, plugins, "builtin").name, "tavrik");
    fs::remove_all(home);

    EXPECT_FALSE(is_valid_pack_name("builtin"));
    EXPECT_FALSE(is_valid_pack_name("a/b"));
    EXPECT_TRUE(is_valid_pack_name("Builtin"));
    EXPECT_TRUE(is_valid_pack_name("my icons"));
    EXPECT_TRUE(is_valid_pack_name(""));
}

}  // namespace
}  // namespace tavrik
