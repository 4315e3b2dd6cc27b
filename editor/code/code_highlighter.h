#pragma once
// The code highlighting service. The UI thread asks for the spans of a code text by content
// key; the first ask sends the text to the "tavrik-highlight" worker and answers nothing, a
// later frame finds the spans in the cache. Results are taken once per frame; requests not
// asked for during a whole frame are cancelled, and the cache is trimmed least recently used
// first. The worker owns the grammar engine; the only state both threads touch is the set of
// wanted keys.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "editor/code/language.h"
#include "editor/code/language_registry.h"
#include "editor/code/syntax_class.h"
#include "shared/channel.h"
#include "shared/wanted_keys.h"

namespace tavrik {

enum class HighlightState : std::uint8_t { Pending = 0, Ready = 1, None = 2 };

struct HighlightEntry {
    HighlightState state = HighlightState::Pending;
    HighlightSpans spans;  // Ready only
    std::uint64_t stamp = 0;
    std::uint64_t size = 0;
};

using SharedText = std::shared_ptr<const std::string>;

struct HighlightRequest {
    Language language;
    std::uint64_t key = 0;
    SharedText text;
    std::shared_ptr<const PluginLanguage> plugin;
};

struct HighlightResult {
    std::uint64_t key = 0;
    HighlightSpans spans;  // null: this code gets no highlighting
};

// What the worker highlights built-in languages with; made and used on the worker only.
class GrammarEngine {
public:
    virtual ~GrammarEngine() = default;
    // Spans over the whole text, or none when the language cannot be highlighted.
    virtual std::optional<std::vector<RawSpan>> highlight(Language language, std::string_view text) = 0;
};
using GrammarEngineFactory = std::function<std::unique_ptr<GrammarEngine>()>;

// The tree-sitter engine of the built-in grammars.
std::unique_ptr<GrammarEngine> make_tree_sitter_engine();

inline constexpr std::size_t highlight_max_text = 0x40000;
inline constexpr std::size_t highlight_cache_trigger_entries = 256;
inline constexpr std::uint64_t highlight_cache_trigger_bytes = 16u << 20;
inline constexpr std::size_t highlight_cache_target_entries = 128;
inline constexpr std::uint64_t highlight_cache_target_bytes = 8u << 20;

// The cache's byte estimate of a span list.
std::uint64_t highlight_spans_size(const HighlightSpans& spans);

class CodeHighlighter {
public:
    // Starts the worker. `repaint` is called from the worker after each result.
    CodeHighlighter(GrammarEngineFactory engine, std::function<void()> repaint);
    // Closes the request channel and waits for the worker to finish its current request.
    ~CodeHighlighter();
    CodeHighlighter(const CodeHighlighter&) = delete;
    CodeHighlighter& operator=(const CodeHighlighter&) = delete;

    HighlightSpans request_highlight(std::uint64_t key, Language language, const SharedText& text);
    HighlightSpans cached_highlight(std::uint64_t key);
    // Once per frame, before any editor is drawn.
    void take_highlight_results();

    // The entry of a key, its stamp raised to the current frame; null when absent.
    const HighlightEntry* touch(std::uint64_t key);
    const HighlightEntry* entry(std::uint64_t key) const;
    std::uint64_t frame() const { return frame_; }

    LanguageRegistry& registry() { return registry_; }
    const LanguageRegistry& registry() const { return registry_; }
    std::uint64_t generation() const { return registry_.generation; }

    // Test seam: stops the worker as if it had gone.
    void stop_worker();

private:
    friend struct CodeHighlighterTestAccess;

    void trim_cache();

    Sender<HighlightRequest> requests_;
    Receiver<HighlightResult> results_;
    std::shared_ptr<WantedKeys> wanted_;
    std::unordered_map<std::uint64_t, HighlightEntry> cache_;
    std::uint64_t frame_ = 0;
    LanguageRegistry registry_;
    std::thread worker_;
};

// The highlighter of the application: the tree-sitter engine.
std::unique_ptr<CodeHighlighter> spawn_highlighter(std::function<void()> repaint);

// The worker's loop (runs on "tavrik-highlight").
void highlight_worker(Receiver<HighlightRequest> requests, Sender<HighlightResult> results,
                      std::shared_ptr<WantedKeys> wanted, GrammarEngineFactory engine,
                      std::function<void()> repaint);

}  // namespace tavrik
