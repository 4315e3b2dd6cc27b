#pragma once
// The spell service: answers for every word the editor shows whether it is spelt right,
// without asking a speller while a word is drawn. A word not seen yet is queued and answered
// "not yet known"; once a frame `install_dictionaries` checks up to 400 queued words in one
// batch with the main speller, then asks plugins' spellers about the words it called wrong.
// Used on the UI thread only; dictionaries arrive from loader threads over channels that
// are polled, never waited on.

#include "shared/channel.h"
#include "shared/result.h"
#include "spell/speller.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace tavrik {

// What one plugin's dictionary loader sends, once.
struct DictionaryBatch {
    std::vector<std::unique_ptr<Speller>> spellers;
    std::vector<std::string> messages;
};

// Starts reading a plugin's dictionaries (full paths of `.aff` files); nothing when the
// thread could not be started.
using DictionaryLoaderStart =
    std::function<std::optional<Receiver<DictionaryBatch>>(const std::vector<std::string>& aff_paths)>;

// The main speller while its dictionary is still being read on a loader thread. Until the
// result arrives, words wait in `pending`.
struct MainSpellerLoading {
    std::string language;
    std::string name;
    Receiver<Result<std::unique_ptr<Speller>>> speller;
};

struct MainSpellerReady {
    std::unique_ptr<Speller> speller;
};

struct MainSpellerFailed {
    std::string message;
};

using MainSpeller = std::variant<MainSpellerReady, MainSpellerFailed, MainSpellerLoading>;

struct PluginSpelling {
    std::optional<Receiver<DictionaryBatch>> loader;
    std::vector<std::unique_ptr<Speller>> spellers;
    std::set<std::string, std::less<>> words;
};

enum class WordVerdict : std::uint8_t { Wrong, Right, NotYetKnown };

// The writing systems words are told apart by, for knowing which a dictionary can judge.
enum class Script : std::uint8_t {
    Other, Latin, Greek, Cyrillic, Armenian, Hebrew, Arabic, Devanagari, Bengali, Tamil, Thai, Georgian, Hangul, Han
};
// The script of the word's first letter; Other when it has none the table knows.
Script word_script(std::string_view word);
// The script a dictionary's language (a tag such as "en_US" or "ru") is written in.
Script language_script(std::string_view language);

struct SpellStatus {
    bool ready = false;
    std::string language;  // when ready
    std::string name;      // when ready
    std::string message;   // when failed
};

struct SpellProblem {
    std::string plugin_id;
    std::string message;
};

inline constexpr std::size_t kSpellBatchWords = 400;
inline constexpr std::size_t kMaxVerdicts = 200'000;
inline constexpr std::size_t kMaxSuggestions = 7;

// Not noexcept on purpose: libstdc++ then keeps each key's hash in its node, so a lookup walks
// its bucket comparing hashes, not hashing every node it passes and comparing its bytes.
struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using WordSet = std::unordered_set<std::string, WordHash, std::equal_to<>>;
using VerdictMap = std::unordered_map<std::string, bool, WordHash, std::equal_to<>>;

class SpellService {
public:
    explicit SpellService(MainSpeller main, DictionaryLoaderStart start_loader = {});

    WordVerdict check_word(std::string_view word);
    // The per-frame step; true when anything changed (the caller then asks for a frame).
    bool install_dictionaries();
    std::uint64_t generation() const { return generation_count; }
    // Zero while words wait for a ready main speller; nothing otherwise.
    std::optional<std::chrono::milliseconds> repaint_delay() const;
    std::vector<std::string> spelling_suggestions(const std::string& word);
    // True when the main speller kept the word in its own dictionary.
    bool add_personal_word(const std::string& word);
    void set_plugin_spelling(const std::string& plugin_id, const std::vector<std::string>& words,
                             const std::vector<std::string>& aff_paths);
    bool remove_plugin_spelling(const std::string& plugin_id);
    std::vector<std::string> plugin_spelling_ids() const;
    std::vector<SpellProblem> take_problems();
    void ignore_word(const std::string& word);
    void add_personal_words(const std::vector<std::string>& words);
    SpellStatus spell_status() const;

    std::size_t pending_count() const { return pending.size(); }

private:
    void poll_main_speller(bool& changed);
    void poll_plugin_loaders(bool& changed);
    void check_batch();
    void main_ready_changed();

    std::vector<SpellProblem> problems;
    MainSpeller main;
    // The script of the ready main speller's language: Other while none is ready.
    Script main_script = Script::Other;
    VerdictMap verdicts;
    WordSet pending;
    WordSet personal_words;
    WordSet ignored_words;
    std::map<std::string, PluginSpelling> plugin_spelling;
    std::uint64_t generation_count = 0;
    DictionaryLoaderStart start_loader;
};

// A service around the main speller's state; plugins' dictionaries are read by
// `start_dictionary_loader` unless another start is given (tests).
SpellService new_spell_service(MainSpeller main, DictionaryLoaderStart start_loader = {});

// Whether `candidate` is close enough to `word` to be offered for it: lower-cased, they
// differ, their lengths differ by under 3 characters, and their optimal-string-alignment
// distance is at most 1 (word under 6 characters) or 2.
bool is_near_miss(std::string_view word, std::string_view candidate);

// Optimal-string-alignment distance, in characters.
std::size_t osa_distance(std::u32string_view a, std::u32string_view b);

// Drops the word itself and repeats (reading "-" as a space), puts many-word suggestions
// behind one-word ones for a one-word `word`, and keeps the first 7.
std::vector<std::string> tidy_suggestions(std::string_view word, std::vector<std::string> suggestions);

}  // namespace tavrik
