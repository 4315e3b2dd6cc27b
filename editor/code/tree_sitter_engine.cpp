#include <tree_sitter/api.h>

#include <array>
#include <string>
#include <unordered_map>

#include "editor/code/code_highlighter.h"
#include "editor/code/query_reorder.h"
#include "editor/code/tree_sitter_grammars.h"
#include "editor/code/ts_highlight.h"

namespace tavrik {

namespace {

class TreeSitterEngine : public GrammarEngine {
public:
    std::optional<std::vector<RawSpan>> highlight(Language language, std::string_view text) override {
        const TsHighlightConfig* config = config_for(language);
        if (!config) return std::nullopt;
        auto events = highlighter_.events(*config, text);
        if (!events) return std::nullopt;
        return events_to_spans(*events);
    }

private:
    const TsHighlightConfig* config_for(Language language) {
        const auto it = configs_.find(language);
        if (it != configs_.end()) return it->second.get();
        TsHighlightConfigPtr config;
        if (auto made = prepare_builtin_config(language)) config = std::move(made.value());
        const TsHighlightConfig* out = config.get();
        configs_.emplace(language, std::move(config));  // null: failed, not retried
        return out;
    }

    TsHighlighter highlighter_;
    std::unordered_map<Language, TsHighlightConfigPtr> configs_;
};

}  // namespace

std::unique_ptr<GrammarEngine> make_tree_sitter_engine() { return std::make_unique<TreeSitterEngine>(); }

}  // namespace tavrik
