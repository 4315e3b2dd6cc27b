#pragma once
// Fenced blocks a plugin's script draws. When a script says it draws a block language, a
// `PluginDiagramRenderer` named "plugin id/language" joins the diagram registry; drawing a
// block sends the script the source and the note's colours and waits for its SVG on the
// render thread. A script's "draw again" raises the renderer's generation, which every cache
// key of its drawings carries.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/value/value.h"
#include "shared/channel.h"
#include "script/runtime/script_message.h"
#include "ui/views/diagrams/diagram_renderer.h"

namespace tavrik {

struct App;

// How long the render thread waits for a script's drawing.
inline constexpr std::chrono::seconds kPluginDrawWait{2};

// {"colors": {accent, border, group, heading, line, node, note, page, text as "#rrggbb"},
//  "dark": bool, "scale": number}; the math colour is not sent.
PlainData script_draw_request(const DiagramRequest& request);

class PluginDiagramRenderer final : public DiagramRenderer {
public:
    PluginDiagramRenderer(Sender<script::ScriptMessage> inbox, std::string_view plugin, std::string language,
                          std::shared_ptr<const std::atomic<std::uint64_t>> generation);
    std::string name() const override { return name_; }
    // Byte for byte with A to Z folded to lower case.
    bool accepts(std::string_view language) const override;
    // The script's SVG, or its error text ("its script isn't running", "its script didn't draw
    // it in time", or what the script said).
    Result<std::string> render(std::string_view source, const DiagramRequest& request) const override;
    std::uint64_t generation() const override;

private:
    Sender<script::ScriptMessage> inbox_;
    std::string name_;
    std::string language_;
    std::shared_ptr<const std::atomic<std::uint64_t>> generation_;
};

// The script of a running plugin draws this language: its renderer is registered, and blocks
// that failed for want of one are asked for again.
void add_plugin_block_language(App& app, std::string_view plugin, const std::string& language);
// The plugin asked for its blocks of the language to be drawn again.
void refresh_plugin_blocks(App& app, std::string_view plugin, std::string_view language);
// The plugin stopped: its renderers leave the registry.
void forget_plugin_block_languages(App& app, std::string_view plugin);

}  // namespace tavrik
