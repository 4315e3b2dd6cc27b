#pragma once
// Fenced blocks a plugin's script draws: one renderer per block language the plugin names,
// registered under "plugin id/language". Drawing one asks the plugin's script through the
// script-draw seam; the script's answer (SVG text) or the host's error text is the result.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/plugins/plugin_diagrams.h"
#include "ui/views/diagrams/diagram_renderer.h"
#include "core/value/value.h"

namespace tavrik {

// Asks a plugin's script to draw a block and waits within the host's time limits.
class ScriptDrawHost {
public:
    virtual ~ScriptDrawHost() = default;
    virtual Result<std::string> draw(std::string_view language, std::string_view source, const PlainData& request) = 0;
};

inline constexpr std::string_view kScriptsNotInBuild = "plugin scripts aren't in this build";

// The stand-in of this build: every drawing is the error kScriptsNotInBuild.
class ScriptsNotInBuild final : public ScriptDrawHost {
public:
    Result<std::string> draw(std::string_view, std::string_view, const PlainData&) override {
        return make_error(std::string(kScriptsNotInBuild));
    }
};

class ScriptBlockRenderer final : public DiagramRenderer {
public:
    ScriptBlockRenderer(std::shared_ptr<ScriptDrawHost> host, std::string_view plugin, std::string language,
                        std::shared_ptr<const std::atomic<std::uint64_t>> generation);
    std::string name() const override { return name_; }
    // Byte for byte with A to Z folded to lower case.
    bool accepts(std::string_view language) const override;
    Result<std::string> render(std::string_view source, const DiagramRequest& request) const override;
    std::uint64_t generation() const override;

private:
    std::shared_ptr<ScriptDrawHost> host_;
    std::string name_;
    std::string language_;
    std::shared_ptr<const std::atomic<std::uint64_t>> generation_;
};

}  // namespace tavrik
