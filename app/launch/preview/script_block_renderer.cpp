#include "app/launch/preview/script_block_renderer.h"

#include "core/markdown/unicode_text.h"

namespace tavrik {

ScriptBlockRenderer::ScriptBlockRenderer(std::shared_ptr<ScriptDrawHost> host, std::string_view plugin,
                                         std::string language,
                                         std::shared_ptr<const std::atomic<std::uint64_t>> generation)
    : host_(std::move(host)),
      name_(std::string(plugin) + "/" + language),
      language_(std::move(language)),
      generation_(std::move(generation)) {}

bool ScriptBlockRenderer::accepts(std::string_view language) const {
    return mdtext::equals_ignore_ascii_case(language, language_);
}

Result<std::string> ScriptBlockRenderer::render(std::string_view source, const DiagramRequest& request) const {
    if (!host_) return make_error(std::string(kScriptsNotInBuild));
    return host_->draw(language_, source, script_draw_request(request));
}

std::uint64_t ScriptBlockRenderer::generation() const {
    if (!generation_) return 0;
    return generation_->load(std::memory_order_relaxed);
}

}  // namespace tavrik
