// A picture put on the X clipboard as PNG by xclip is read back and pasted into a vault with
// every pixel as it was. Run under a virtual X server (scripts/testing/with_display.py).
//   clipboard_picture_probe
// Exit 0 when the pixels agree, 1 when not, 77 when xclip is missing (1 under CI=true).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <variant>

#include <unistd.h>

#include "app/notes/note_ops/attachments.h"
#include "fs/mem_fs.h"

using namespace tavrik;

int clipboard_picture_probe_main(int, char**) {
    if (std::system("command -v xclip > /dev/null 2>&1") != 0) {
        const char* ci = std::getenv("CI");
        std::fprintf(stderr, "clipboard_picture_probe: xclip is missing: run scripts/setup\n");
        return ci && std::string_view(ci) == "true" ? 1 : 77;
    }
    ClipboardPicture picture{7, 5, {}};
    for (std::uint32_t i = 0; i < picture.width * picture.height; ++i) {
        picture.rgba.push_back(static_cast<std::uint8_t>(i * 37));
        picture.rgba.push_back(static_cast<std::uint8_t>(255 - i * 11));
        picture.rgba.push_back(static_cast<std::uint8_t>(i * i));
        picture.rgba.push_back(static_cast<std::uint8_t>(i % 3 == 0 ? 255 : 40 + i));
    }
    Result<std::string> png = encode_picture(picture, false);
    if (!png) {
        std::fprintf(stderr, "clipboard_picture_probe: %s\n", png.error().c_str());
        return 1;
    }
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("tavrik-clip-" + std::to_string(::getpid()) + ".png");
    std::ofstream(file, std::ios::binary) << *png;
    // The path is this probe's own temporary file; xclip keeps serving the picture from the
    // background until the display goes.
    const std::string put =
        "xclip -selection clipboard -t image/png -i '" + file.string() + "' < /dev/null > /dev/null 2>&1";
    const int put_status = std::system(put.c_str());
    std::filesystem::remove(file);
    if (put_status != 0) {
        std::fprintf(stderr, "clipboard_picture_probe: xclip couldn't take the picture\n");
        return 1;
    }
    // xclip returns before its background copy owns the clipboard: wait until the clipboard
    // offers the picture.
    const std::string offered =
        "xclip -selection clipboard -o -t TARGETS 2> /dev/null | grep -qx image/png";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::system(offered.c_str()) != 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "clipboard_picture_probe: the clipboard never offered the picture\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    const ClipboardPictureRead read = read_clipboard_picture();
    if (!read || !*read) {
        std::fprintf(stderr, "clipboard_picture_probe: no picture read back: %s\n",
                     read ? "the clipboard looked empty" : read.error().c_str());
        return 1;
    }
    const ClipboardPicture& back = **read;
    if (back.width != picture.width || back.height != picture.height || back.rgba != picture.rgba) {
        std::fprintf(stderr, "clipboard_picture_probe: read back %ux%u, pixels %s\n", back.width, back.height,
                     back.rgba == picture.rgba ? "equal" : "differ");
        return 1;
    }
    std::shared_ptr<MemFs> fs(MemFs::empty());
    const PasteOutcome pasted = paste_picture(*fs, fs->root() / "attachments", false, read, "20240305101112");
    const auto* stored = std::get_if<paste_outcome::Stored>(&pasted);
    if (!stored) {
        std::fprintf(stderr, "clipboard_picture_probe: the paste stored nothing\n");
        return 1;
    }
    FsResult<std::string> bytes = fs->read("attachments/Pasted image 20240305101112.png");
    if (!bytes || *bytes != *png) {
        std::fprintf(stderr, "clipboard_picture_probe: the stored picture differs\n");
        return 1;
    }
    std::printf("the pasted picture has every pixel of the copied one\n");
    return 0;
}
