#include "spell/spell_service.h"

#include "shared/text_case.h"
#include "shared/utf8.h"
#include "spell/spelling_threads.h"

#include <algorithm>

namespace tavrik {

namespace {

std::u32string code_points(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) out.push_back(next_utf8(text, i));
    return out;
}

bool has_space_or_hyphen(std::string_view s) {
    return s.find_first_of("- ") != std::string_view::npos;
}

std::string hyphens_as_spaces(std::string_view s) {
    std::string out(s);
    std::replace(out.begin(), out.end(), '-', ' ');
    return out;
}

}  // namespace

SpellService::SpellService(MainSpeller main_speller, DictionaryLoaderStart loader_start)
    : main(std::move(main_speller)), start_loader(std::move(loader_start)) {
    if (!start_loader) start_loader = start_dictionary_loader;
    main_ready_changed();
}

void SpellService::main_ready_changed() {
    auto* ready = std::get_if<MainSpellerReady>(&main);
    main_script = ready && ready->speller ? language_script(ready->speller->language()) : Script::Other;
}

SpellService new_spell_service(MainSpeller main, DictionaryLoaderStart start_loader) {
    return SpellService(std::move(main), std::move(start_loader));
}

Script word_script(std::string_view word) {
    struct Range {
        char32_t first, last;
        Script script;
    };
    static constexpr Range ranges[] = {
        {U'A', U'Z', Script::Latin},          {U'a', U'z', Script::Latin},
        {0x00C0, 0x024F, Script::Latin},      {0x1E00, 0x1EFF, Script::Latin},
        {0x0370, 0x03FF, Script::Greek},      {0x1F00, 0x1FFF, Script::Greek},
        {0x0400, 0x052F, Script::Cyrillic},   {0x0530, 0x058F, Script::Armenian},
        {0x0590, 0x05FF, Script::Hebrew},     {0x0600, 0x06FF, Script::Arabic},
        {0x0750, 0x077F, Script::Arabic},     {0x0900, 0x097F, Script::Devanagari},
        {0x0980, 0x09FF, Script::Bengali},    {0x0B80, 0x0BFF, Script::Tamil},
        {0x0E00, 0x0E7F, Script::Thai},       {0x10A0, 0x10FF, Script::Georgian},
        {0x1100, 0x11FF, Script::Hangul},     {0xAC00, 0xD7AF, Script::Hangul},
        {0x3040, 0x30FF, Script::Han},        {0x3400, 0x4DBF, Script::Han},
        {0x4E00, 0x9FFF, Script::Han},        {0xF900, 0xFAFF, Script::Han},
        {0x20000, 0x2FFFF, Script::Han},
    };
    for (std::size_t i = 0; i < word.size();) {
        const char32_t c = next_utf8(word, i);
        for (const Range& r : ranges)
            if (c >= r.first && c <= r.last) return r.script;
    }
    return Script::Other;
}

Script language_script(std::string_view language) {
    const std::string_view code = language.substr(0, std::min(language.find_first_of("_-"), language.size()));
    static constexpr std::pair<std::string_view, Script> scripts[] = {
        {"el", Script::Greek},       {"ru", Script::Cyrillic},  {"uk", Script::Cyrillic}, {"be", Script::Cyrillic},
        {"bg", Script::Cyrillic},    {"mk", Script::Cyrillic},  {"sr", Script::Cyrillic}, {"kk", Script::Cyrillic},
        {"mn", Script::Cyrillic},    {"hy", Script::Armenian},  {"he", Script::Hebrew},   {"yi", Script::Hebrew},
        {"ar", Script::Arabic},      {"fa", Script::Arabic},    {"ur", Script::Arabic},   {"hi", Script::Devanagari},
        {"mr", Script::Devanagari},  {"ne", Script::Devanagari}, {"sa", Script::Devanagari}, {"bn", Script::Bengali},
        {"ta", Script::Tamil},       {"th", Script::Thai},      {"ka", Script::Georgian}, {"ko", Script::Hangul},
        {"ja", Script::Han},         {"zh", Script::Han},
    };
    for (const auto& [tag, script] : scripts)
        if (code == tag) return script;
    return Script::Latin;
}

WordVerdict SpellService::check_word(std::string_view word) {
    // A word in a script the dictionary isn't written in is no misspelling of its language.
    if (main_script != Script::Other) {
        const Script script = word_script(word);
        if (script != Script::Other && script != main_script) return WordVerdict::Right;
    }
    // Every other way a word is right is a set holding it, so a word the speller found right
    // needs only its verdict; one it found wrong may still be personal, ignored or a plugin's.
    const auto verdict = verdicts.find(word);
    if (verdict != verdicts.end() && verdict->second) return WordVerdict::Right;
    if (!personal_words.empty() && personal_words.find(word) != personal_words.end()) return WordVerdict::Right;
    if (!ignored_words.empty() && ignored_words.find(word) != ignored_words.end()) return WordVerdict::Right;
    for (const auto& [id, entry] : plugin_spelling) {
        if (entry.words.find(word) != entry.words.end()) return WordVerdict::Right;
    }
    if (verdict != verdicts.end()) return WordVerdict::Wrong;
    if (std::holds_alternative<MainSpellerFailed>(main)) return WordVerdict::Right;
    if (pending.find(word) == pending.end()) pending.emplace(word);
    return WordVerdict::NotYetKnown;
}

void SpellService::poll_plugin_loaders(bool& changed) {
    for (auto& [id, entry] : plugin_spelling) {
        if (!entry.loader) continue;
        Received<DictionaryBatch> got = entry.loader->try_recv();
        if (got.status == RecvStatus::Empty) continue;
        if (got.has_value()) {
            entry.spellers = std::move(got.value->spellers);
            for (auto& message : got.value->messages) problems.push_back({id, std::move(message)});
        } else {
            problems.push_back({id, "its dictionaries couldn't be read"});
        }
        entry.loader.reset();
        verdicts.clear();
        changed = true;
    }
}

void SpellService::poll_main_speller(bool& changed) {
    auto* loading = std::get_if<MainSpellerLoading>(&main);
    if (!loading) return;
    Received<Result<std::unique_ptr<Speller>>> got = loading->speller.try_recv();
    if (got.status == RecvStatus::Empty) return;
    if (got.has_value() && got.value->ok()) {
        main = MainSpellerReady{std::move(got.value->value())};
        main_ready_changed();
    } else {
        std::string message = got.has_value() ? got.value->error()
                                              : "the spelling dictionary couldn't be read";
        main = MainSpellerFailed{std::move(message)};
        main_ready_changed();
        // With no main speller nothing is marked wrong: waiting words are answered right.
        pending.clear();
    }
    changed = true;
}

void SpellService::check_batch() {
    Speller& main_speller = *std::get<MainSpellerReady>(main).speller;
    if (verdicts.size() > kMaxVerdicts) verdicts.clear();

    std::vector<std::string> batch;
    batch.reserve(std::min(pending.size(), kSpellBatchWords));
    for (auto it = pending.begin(); it != pending.end() && batch.size() < kSpellBatchWords;) {
        batch.push_back(std::move(pending.extract(it++).value()));
    }

    std::vector<bool> right = main_speller.check_words(batch);
    right.resize(batch.size(), true);  // a speller that answers short leaves the rest right

    for (auto& [id, entry] : plugin_spelling) {
        if (entry.spellers.empty()) continue;
        std::vector<std::string> wrong;
        std::vector<std::size_t> places;
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (!right[i]) {
                wrong.push_back(batch[i]);
                places.push_back(i);
            }
        }
        if (wrong.empty()) break;
        for (auto& speller : entry.spellers) {
            std::vector<bool> answers = speller->check_words(wrong);
            for (std::size_t k = 0; k < places.size() && k < answers.size(); ++k) {
                if (answers[k]) right[places[k]] = true;
            }
        }
    }
    for (std::size_t i = 0; i < batch.size(); ++i) verdicts.insert_or_assign(std::move(batch[i]), right[i]);
}

bool SpellService::install_dictionaries() {
    bool changed = false;
    poll_plugin_loaders(changed);
    poll_main_speller(changed);
    if (std::holds_alternative<MainSpellerFailed>(main)) {
        pending.clear();
    } else if (std::holds_alternative<MainSpellerReady>(main) && !pending.empty()) {
        check_batch();
        changed = true;
    }
    if (changed) ++generation_count;
    return changed;
}

std::optional<std::chrono::milliseconds> SpellService::repaint_delay() const {
    if (std::holds_alternative<MainSpellerReady>(main) && !pending.empty()) {
        return std::chrono::milliseconds(0);
    }
    return std::nullopt;
}

std::vector<std::string> SpellService::spelling_suggestions(const std::string& word) {
    auto* ready = std::get_if<MainSpellerReady>(&main);
    if (!ready) return {};
    std::vector<std::string> out = ready->speller->suggest(word);
    for (auto& [id, entry] : plugin_spelling) {
        for (auto& speller : entry.spellers) {
            std::vector<std::string> more = speller->suggest(word);
            out.insert(out.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        }
        for (const std::string& candidate : entry.words) {
            if (is_near_miss(word, candidate)) out.push_back(candidate);
        }
    }
    return tidy_suggestions(word, std::move(out));
}

bool SpellService::add_personal_word(const std::string& word) {
    bool kept = false;
    if (auto* ready = std::get_if<MainSpellerReady>(&main)) kept = ready->speller->add_word(word);
    personal_words.insert(word);
    verdicts.insert_or_assign(word, true);
    ++generation_count;
    return kept;
}

void SpellService::set_plugin_spelling(const std::string& plugin_id, const std::vector<std::string>& words,
                                       const std::vector<std::string>& aff_paths) {
    PluginSpelling entry;
    if (!aff_paths.empty()) entry.loader = start_loader(aff_paths);
    entry.words = std::set<std::string, std::less<>>(words.begin(), words.end());
    plugin_spelling.insert_or_assign(plugin_id, std::move(entry));
    verdicts.clear();
    ++generation_count;
}

bool SpellService::remove_plugin_spelling(const std::string& plugin_id) {
    if (plugin_spelling.erase(plugin_id) == 0) return false;
    verdicts.clear();
    ++generation_count;
    return true;
}

std::vector<std::string> SpellService::plugin_spelling_ids() const {
    std::vector<std::string> ids;
    ids.reserve(plugin_spelling.size());
    for (const auto& [id, entry] : plugin_spelling) ids.push_back(id);
    return ids;
}

std::vector<SpellProblem> SpellService::take_problems() {
    return std::exchange(problems, {});
}

void SpellService::ignore_word(const std::string& word) {
    ignored_words.insert(word);
    verdicts.insert_or_assign(word, true);
    ++generation_count;
}

void SpellService::add_personal_words(const std::vector<std::string>& words) {
    personal_words.insert(words.begin(), words.end());
    ++generation_count;
}

SpellStatus SpellService::spell_status() const {
    if (auto* ready = std::get_if<MainSpellerReady>(&main)) {
        return {.ready = true, .language = ready->speller->language(), .name = ready->speller->name()};
    }
    if (auto* loading = std::get_if<MainSpellerLoading>(&main)) {
        return {.ready = true, .language = loading->language, .name = loading->name};
    }
    return {.ready = false, .message = std::get<MainSpellerFailed>(main).message};
}

std::size_t osa_distance(std::u32string_view a, std::u32string_view b) {
    const std::size_t n = a.size(), m = b.size();
    // Three rows: the one before the previous is needed for a swap of neighbours.
    std::vector<std::size_t> before(m + 1), prev(m + 1), cur(m + 1);
    for (std::size_t j = 0; j <= m; ++j) prev[j] = j;
    for (std::size_t i = 1; i <= n; ++i) {
        cur[0] = i;
        for (std::size_t j = 1; j <= m; ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            std::size_t best = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                best = std::min(best, before[j - 2] + 1);
            }
            cur[j] = best;
        }
        std::swap(before, prev);
        std::swap(prev, cur);
    }
    return prev[m];
}

bool is_near_miss(std::string_view word, std::string_view candidate) {
    const std::u32string w = code_points(lower_text(word));
    const std::u32string c = code_points(lower_text(candidate));
    if (w == c) return false;
    const std::size_t length_gap = w.size() > c.size() ? w.size() - c.size() : c.size() - w.size();
    if (length_gap >= 3) return false;
    const std::size_t allowed = w.size() < 6 ? 1 : 2;
    return osa_distance(w, c) <= allowed;
}

std::vector<std::string> tidy_suggestions(std::string_view word, std::vector<std::string> suggestions) {
    std::vector<std::string> kept;
    std::unordered_set<std::string> seen;
    for (auto& s : suggestions) {
        if (s == word) continue;
        if (!seen.insert(hyphens_as_spaces(s)).second) continue;
        kept.push_back(std::move(s));
    }
    if (!has_space_or_hyphen(word)) {
        std::stable_partition(kept.begin(), kept.end(), [](const std::string& s) { return !has_space_or_hyphen(s); });
    }
    if (kept.size() > kMaxSuggestions) kept.resize(kMaxSuggestions);
    return kept;
}

}  // namespace tavrik
