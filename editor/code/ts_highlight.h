#pragma once
// Highlighting with a tree-sitter grammar and its queries: the configuration made from the
// combined injections, locals and highlights queries, and the stream of highlight events over
// one text (the scheme of the tree-sitter highlight library: local variables, the first
// pattern capturing a node wins, injections recognised but never parsed).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editor/code/syntax_class.h"
#include "shared/result.h"

struct TSLanguage;

namespace tavrik {

// The recognised highlight names, in order; their position is the highlight number.
extern const std::vector<std::string> CAPTURE_NAMES;
// The class a highlight number draws in; none for "embedded", "variable.parameter" and numbers
// out of range.
std::optional<SyntaxClass> capture_class(std::uint32_t highlight);
// The recognised name a capture name maps to (its index), by the highlight library's rule.
std::optional<std::uint32_t> recognised_highlight(std::string_view capture_name,
                                                  const std::vector<std::string>& recognised);

struct HighlightEvent {
    enum class Kind : std::uint8_t { Start, End, Source };
    Kind kind = Kind::Source;
    std::uint32_t highlight = 0;  // Start
    std::size_t start = 0;        // Source
    std::size_t end = 0;
    friend bool operator==(const HighlightEvent&, const HighlightEvent&) = default;
};

struct HighlightConfig;  // the compiled query and its predicates

struct HighlightConfigDeleter {
    void operator()(HighlightConfig* config) const;
};
using HighlightConfigPtr = std::unique_ptr<HighlightConfig, HighlightConfigDeleter>;

// Compiles injections + locals + highlights as one query; an error says where it failed.
Result<HighlightConfigPtr> make_highlight_config(const TSLanguage* language,
                                                   std::string_view highlights,
                                                   std::string_view injections,
                                                   std::string_view locals);

struct TsLimits {
    std::uint64_t budget_micros = 1'000'000;  // parse and highlight together
    std::uint32_t match_limit = 4096;
};

// A parser and query cursor reused between texts; one per thread.
class TsHighlighter {
public:
    TsHighlighter();
    ~TsHighlighter();
    TsHighlighter(const TsHighlighter&) = delete;
    TsHighlighter& operator=(const TsHighlighter&) = delete;

    // The events over the whole text; none when parsing or highlighting failed or ran over the
    // limits.
    std::optional<std::vector<HighlightEvent>> events(const HighlightConfig& config,
                                                      std::string_view text,
                                                      const TsLimits& limits = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Events to spans: the innermost open highlight with a class colours each source range.
std::optional<std::vector<RawSpan>> events_to_spans(const std::vector<HighlightEvent>& events);

}  // namespace tavrik
