#pragma once
// The PDF worker's end of tavrik-pdf-helper: started on first use, fed over a socket pair. A
// helper that crashes, answers nonsense or takes longer than the time limit is killed, and the
// call reports a fault; the next call starts a fresh helper.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "ui/kit/paint/icon_texture.h"

namespace tavrik {

// The helper program beside the running program's own file.
std::filesystem::path default_pdf_helper_program();

struct PdfPageSize {
    float width = 0.0f;
    float height = 0.0f;
    friend bool operator==(const PdfPageSize&, const PdfPageSize&) = default;
};

struct HelperOpened {
    enum class Kind : std::uint8_t { Ok, Locked, Unreadable, NoPages };
    Kind kind = Kind::Unreadable;
    std::vector<PdfPageSize> sizes;
};

class PdfHelper {
public:
    PdfHelper(std::filesystem::path program, std::chrono::milliseconds time_limit);
    ~PdfHelper();
    PdfHelper(const PdfHelper&) = delete;
    PdfHelper& operator=(const PdfHelper&) = delete;

    // None: the helper faulted (and is gone).
    std::optional<HelperOpened> open(std::uint32_t slot, std::string_view bytes);
    // None: the helper faulted; an empty optional inside: it could not draw the page.
    std::optional<std::optional<RgbaPixels>> draw(std::uint32_t slot, std::uint32_t page, double scale,
                                                  std::uint32_t width, std::uint32_t height);
    void close(std::uint32_t slot);
    bool running() const { return pid_ > 0; }
    // Kills the helper, if one runs.
    void stop();

private:
    bool ensure_started();
    bool put(const void* data, std::size_t n);
    bool get(void* out, std::size_t n);

    std::filesystem::path program_;
    std::chrono::milliseconds time_limit_;
    std::chrono::steady_clock::time_point deadline_;
    pid_t pid_ = -1;
    int fd_ = -1;
};

}  // namespace tavrik
