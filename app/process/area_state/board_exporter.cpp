#include "app/process/area_state/board_exporter.h"

#include "app/process/logging/not_in_build.h"
#include "ui/views/images/file_previews.h"

namespace tavrik {
namespace {

class BoardExportStandIn final : public BoardExporter {
public:
    Result<std::string> canvas(const OpenBoard&, std::span<const std::string>) override { return missing(); }
    Result<std::string> svg(const OpenBoard&, const Fs*, const std::optional<std::filesystem::path>&,
                            const std::filesystem::path&, std::span<const std::string>, bool) override {
        return missing();
    }
    std::optional<std::string> svg_to_png(std::string_view svg, float scale) override {
        return tavrik::svg_to_png(svg, scale);
    }

private:
    static Error missing() {
        note_not_in_build("board export");
        return make_error("board export isn't in this build");
    }
};

}  // namespace

std::shared_ptr<BoardExporter> board_export_not_in_build() { return std::make_shared<BoardExportStandIn>(); }

}  // namespace tavrik
