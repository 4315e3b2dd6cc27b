// Every operation of the disk and memory file systems on arbitrary paths: the input is one
// operation byte and up to two paths cut at a 0x01 byte. The disk vault holds links out of
// it (to the sibling folder, to its own parent, absolute and relative, and to a file) and
// links that stay in it. Nothing outside the vault changes, the vault folder stays, and a
// path that isn't plain is refused without touching anything.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fs/disk_fs.h"
#include "fs/mem_fs.h"
#include "fs/vault_path.h"

namespace {

namespace stdfs = std::filesystem;

struct Place {
    stdfs::path base, vault, sibling;
    Place() {
        std::string tmpl = "/tmp/tavrik-fs-paths-fuzz-XXXXXX";
        if (::mkdtemp(tmpl.data()) == nullptr) __builtin_trap();
        base = tmpl;
        vault = base / "vault";
        sibling = base / "sibling";
        stdfs::create_directories(sibling);
        std::ofstream(sibling / "secret.md") << "not the vault's";
    }
    ~Place() {
        std::error_code ec;
        stdfs::remove_all(base, ec);
    }
};

Place& place() {
    static Place p;
    return p;
}

// The sibling folder holds exactly its one file, unchanged.
bool sibling_intact(const Place& p) {
    std::size_t entries = 0;
    std::error_code ec;
    for (const auto& entry : stdfs::directory_iterator(p.sibling, ec)) {
        (void)entry;
        ++entries;
    }
    if (ec || entries != 1) return false;
    std::ifstream in(p.sibling / "secret.md", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text == "not the vault's" && stdfs::is_directory(p.vault) &&
           std::distance(stdfs::directory_iterator(p.base), stdfs::directory_iterator()) == 2;
}

template <typename T>
void expect_refused_when_not_plain(std::string_view path, const tavrik::FsResult<T>& result) {
    if (!tavrik::refuse_non_plain_path(path).ok() && result.ok()) __builtin_trap();
}

template <typename Fs>
void run(Fs& fs, std::uint8_t op, std::string_view a, std::string_view b) {
    switch (op % 12) {
        case 0: expect_refused_when_not_plain(a, fs.read(a)); break;
        case 1: expect_refused_when_not_plain(a, fs.write(a, "x")); break;
        case 2: expect_refused_when_not_plain(a, fs.create_new(a, "x")); break;
        case 3: expect_refused_when_not_plain(a, fs.append(a, "x")); break;
        case 4: expect_refused_when_not_plain(a, fs.list(a)); break;
        case 5: expect_refused_when_not_plain(a, fs.metadata(a)); break;
        case 6: expect_refused_when_not_plain(a, fs.create_dir(a)); break;
        case 7: expect_refused_when_not_plain(a, fs.create_dir_all(a)); break;
        case 8: {
            auto moved = fs.rename(a, b);
            expect_refused_when_not_plain(a, moved);
            expect_refused_when_not_plain(b, moved);
            break;
        }
        case 9: {
            auto moved = fs.rename_new(a, b);
            expect_refused_when_not_plain(a, moved);
            expect_refused_when_not_plain(b, moved);
            break;
        }
        case 10: expect_refused_when_not_plain(a, fs.remove(a)); break;
        case 11: (void)fs.exists(a); break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 512) return 0;
    const std::uint8_t op = data[0];
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t cut = rest.find('\x01');
    const std::string_view a = rest.substr(0, cut);
    const std::string_view b = cut == std::string_view::npos ? std::string_view("moved.md") : rest.substr(cut + 1);

    Place& p = place();
    std::error_code ec;
    stdfs::remove_all(p.vault, ec);
    stdfs::create_directories(p.vault / "sub", ec);
    std::ofstream(p.vault / "note.md") << "the note";
    stdfs::create_symlink(p.sibling, p.vault / "out", ec);
    stdfs::create_symlink("../sibling", p.vault / "rel", ec);
    stdfs::create_symlink("..", p.vault / "up", ec);
    stdfs::create_symlink("../..", p.vault / "sub/upper", ec);
    stdfs::create_symlink("../sibling/secret.md", p.vault / "secret.md", ec);
    stdfs::create_symlink("sub", p.vault / "in", ec);
    stdfs::create_symlink(p.vault / "sub", p.vault / "abs-in", ec);
    tavrik::DiskFs disk(p.vault);
    run(disk, op, a, b);
    if (!sibling_intact(p)) __builtin_trap();

    tavrik::MemFs mem(p.vault);
    (void)mem.write("note.md", "the note");
    (void)mem.write("sub/inner.md", "inside");
    run(mem, op, a, b);
    return 0;
}
