#include "editor/code/code_highlighter.h"

#include <pthread.h>

#include <algorithm>
#include <tuple>

#include "shared/thread_start.h"

namespace tavrik {

std::uint64_t highlight_spans_size(const HighlightSpans& spans) {
    if (!spans) return 0;
    std::uint64_t size = 0;
    for (const auto& line : *spans) size += 24 + 24 * static_cast<std::uint64_t>(line.capacity());
    return size;
}

void highlight_worker(Receiver<HighlightRequest> requests, Sender<HighlightResult> results,
                      std::shared_ptr<WantedKeys> wanted, GrammarEngineFactory make_engine,
                      std::function<void()> repaint) {
    std::unique_ptr<GrammarEngine> engine;
    for (;;) {
        auto received = requests.recv();
        if (!received.has_value()) return;
        HighlightRequest request = std::move(*received.value);
        {
            std::lock_guard guard(wanted->lock);
            if (wanted->keys.erase(request.key) == 0) continue;  // cancelled
        }
        HighlightResult result{request.key, nullptr};
        // A block with no memory left for its colours is shown plain.
        if (run_job(FaultSite::code_highlight, [&] {
                std::optional<std::vector<RawSpan>> spans;
                if (request.plugin) {
                    spans = tokenize_keywords(*request.plugin, *request.text);
                } else if (!request.language.is_plugin()) {
                    if (!engine && make_engine) engine = make_engine();
                    if (engine) spans = engine->highlight(request.language, *request.text);
                }
                if (spans) result.spans = spans_by_line(*request.text, *spans);
            }))
            result.spans = nullptr;
        // Shares of the request go before the result does.
        request = {};
        if (!results.send(std::move(result))) return;
        if (repaint) repaint();
    }
}

CodeHighlighter::CodeHighlighter(GrammarEngineFactory engine, std::function<void()> repaint)
    : wanted_(std::make_shared<WantedKeys>()) {
    auto [request_tx, request_rx] = make_channel<HighlightRequest>();
    auto [result_tx, result_rx] = make_channel<HighlightResult>();
    requests_ = std::move(request_tx);
    results_ = std::move(result_rx);
    // With no thread the requests find no reader and every block is shown plain.
    std::optional<std::thread> worker = try_start_thread(
        FaultSite::code_highlight, [rx = std::move(request_rx), tx = std::move(result_tx), wanted = wanted_,
                                    engine = std::move(engine), repaint = std::move(repaint)]() mutable {
            pthread_setname_np(pthread_self(), "tavrik-highlight");
            highlight_worker(std::move(rx), std::move(tx), std::move(wanted), std::move(engine),
                             std::move(repaint));
        });
    if (worker) worker_ = std::move(*worker);
}

CodeHighlighter::~CodeHighlighter() { stop_worker(); }

void CodeHighlighter::stop_worker() {
    requests_ = Sender<HighlightRequest>();
    if (worker_.joinable()) worker_.join();
}

HighlightSpans CodeHighlighter::request_highlight(std::uint64_t key, Language language,
                                                  const SharedText& text) {
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.stamp = frame_;
        return it->second.state == HighlightState::Ready ? it->second.spans : nullptr;
    }
    HighlightEntry entry;
    entry.stamp = frame_;
    std::shared_ptr<const PluginLanguage> plugin;
    if (language.is_plugin()) {
        const auto it = registry_.plugin_languages.find(language.plugin);
        if (it != registry_.plugin_languages.end()) plugin = it->second;
    }
    if ((language.is_plugin() && !plugin) || !text || text->size() > highlight_max_text) {
        entry.state = HighlightState::None;
    } else {
        {
            std::lock_guard guard(wanted_->lock);
            wanted_->keys.insert(key);
        }
        const bool sent = requests_.send(HighlightRequest{language, key, text, std::move(plugin)});
        entry.state = sent ? HighlightState::Pending : HighlightState::None;
        if (!sent) {
            std::lock_guard guard(wanted_->lock);
            wanted_->keys.erase(key);
        }
    }
    cache_.emplace(key, std::move(entry));
    return nullptr;
}

HighlightSpans CodeHighlighter::cached_highlight(std::uint64_t key) {
    const HighlightEntry* e = touch(key);
    return e && e->state == HighlightState::Ready ? e->spans : nullptr;
}

const HighlightEntry* CodeHighlighter::touch(std::uint64_t key) {
    const auto it = cache_.find(key);
    if (it == cache_.end()) return nullptr;
    it->second.stamp = std::max(it->second.stamp, frame_);
    return &it->second;
}

const HighlightEntry* CodeHighlighter::entry(std::uint64_t key) const {
    const auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : &it->second;
}

void CodeHighlighter::take_highlight_results() {
    const std::uint64_t now = ++frame_;
    for (;;) {
        auto received = results_.try_recv();
        if (!received.has_value()) break;
        HighlightResult& result = *received.value;
        HighlightEntry entry;
        entry.state = result.spans ? HighlightState::Ready : HighlightState::None;
        entry.size = highlight_spans_size(result.spans);
        entry.spans = std::move(result.spans);
        const auto old = cache_.find(result.key);
        entry.stamp = old != cache_.end() ? old->second.stamp : now - 1;
        cache_[result.key] = std::move(entry);
    }
    std::vector<std::uint64_t> stale;
    for (const auto& [key, e] : cache_)
        if (e.state == HighlightState::Pending && e.stamp + 1 < now) stale.push_back(key);
    if (!stale.empty()) {
        std::lock_guard guard(wanted_->lock);
        for (auto key : stale) {
            wanted_->keys.erase(key);
            cache_.erase(key);
        }
    }
    trim_cache();
}

void CodeHighlighter::trim_cache() {
    std::uint64_t bytes = 0;
    for (const auto& [key, e] : cache_) bytes += e.size;
    std::size_t count = cache_.size();
    if (count <= highlight_cache_trigger_entries && bytes <= highlight_cache_trigger_bytes) return;
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> candidates;
    for (const auto& [key, e] : cache_)
        if (e.state != HighlightState::Pending && e.stamp + 1 < frame_)
            candidates.emplace_back(e.stamp, key, e.size);
    std::sort(candidates.begin(), candidates.end());
    for (const auto& [stamp, key, size] : candidates) {
        if (count <= highlight_cache_target_entries && bytes <= highlight_cache_target_bytes) break;
        cache_.erase(key);
        --count;
        bytes -= size;
    }
}

std::unique_ptr<CodeHighlighter> spawn_highlighter(std::function<void()> repaint) {
    return std::make_unique<CodeHighlighter>(&make_tree_sitter_engine, std::move(repaint));
}

}  // namespace tavrik
