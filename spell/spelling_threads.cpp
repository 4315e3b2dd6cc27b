#include "spell/spelling_threads.h"

#include "shared/utf8.h"
#include "spell/ascii_text.h"
#include "spell/dictionary_speller.h"
#include "spell/system_speller.h"

#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace tavrik {

namespace {

struct LanguageName {
    std::string_view code;
    std::string_view name;
};

constexpr std::array kLanguageNames = std::to_array<LanguageName>({
    {"af", "Afrikaans"}, {"ar", "Arabic"},     {"be", "Belarusian"},       {"bg", "Bulgarian"},
    {"ca", "Catalan"},   {"cs", "Czech"},      {"cy", "Welsh"},            {"da", "Danish"},
    {"de", "German"},    {"el", "Greek"},      {"en", "English"},          {"eo", "Esperanto"},
    {"es", "Spanish"},   {"et", "Estonian"},   {"eu", "Basque"},           {"fa", "Persian"},
    {"fi", "Finnish"},   {"fr", "French"},     {"ga", "Irish"},            {"gl", "Galician"},
    {"he", "Hebrew"},    {"hi", "Hindi"},      {"hr", "Croatian"},         {"hu", "Hungarian"},
    {"id", "Indonesian"}, {"is", "Icelandic"}, {"it", "Italian"},          {"ja", "Japanese"},
    {"ko", "Korean"},    {"la", "Latin"},      {"lt", "Lithuanian"},       {"lv", "Latvian"},
    {"ms", "Malay"},     {"nb", "Norwegian Bokmål"}, {"nl", "Dutch"},      {"nn", "Norwegian Nynorsk"},
    {"no", "Norwegian"}, {"pl", "Polish"},     {"pt", "Portuguese"},       {"ro", "Romanian"},
    {"ru", "Russian"},   {"sk", "Slovak"},     {"sl", "Slovenian"},        {"sr", "Serbian"},
    {"sv", "Swedish"},   {"th", "Thai"},       {"tr", "Turkish"},          {"uk", "Ukrainian"},
    {"vi", "Vietnamese"}, {"zh", "Chinese"},
});
static_assert(kLanguageNames.size() == 50);

std::mutex languages_lock;
std::optional<SpellingLanguages> kept_languages;
std::atomic<bool> lister_started{false};

}  // namespace

void name_thread(std::thread& thread, std::string_view name) {
    const std::string shortened(name.substr(0, 15));
    pthread_setname_np(thread.native_handle(), shortened.c_str());
}

std::string dictionary_stem(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    const std::size_t slash = path.find_last_of('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") return {};
    const std::size_t dot = last.find_last_of('.');
    const std::string_view stem = (dot == std::string_view::npos || dot == 0) ? last : last.substr(0, dot);
    return lossy_utf8(stem);
}

void load_plugin_dictionaries(const std::vector<std::string>& aff_paths, Sender<DictionaryBatch> sender) {
    DictionaryBatch batch;
    for (const std::string& path : aff_paths) {
        Result<std::unique_ptr<DictionarySpeller>> speller = read_dictionary_text(dictionary_stem(path), path);
        if (speller.ok()) {
            batch.spellers.push_back(std::move(speller.value()));
        } else {
            batch.messages.push_back("its dictionary couldn't be read: " + speller.error());
        }
    }
    sender.send(std::move(batch));  // dropped when nobody waits for it any more
}

std::optional<Receiver<DictionaryBatch>> start_dictionary_loader(const std::vector<std::string>& aff_paths) {
    auto [sender, receiver] = make_channel<DictionaryBatch>();
    try {
        std::thread loader(load_plugin_dictionaries, aff_paths, std::move(sender));
        name_thread(loader, "tavrik-spell");
        loader.detach();
    } catch (const std::system_error&) {
        return std::nullopt;
    }
    return std::move(receiver);
}

SpellingLanguages name_spelling_languages(const std::vector<std::string>& tags) {
    SpellingLanguages out;
    out.reserve(tags.size());
    for (const std::string& tag : tags) out.emplace_back(tag, language_display_name(tag));
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return out;
}

bool set_spelling_languages(SpellingLanguages languages) {
    std::lock_guard guard(languages_lock);
    if (kept_languages) return false;
    kept_languages = std::move(languages);
    return true;
}

std::optional<SpellingLanguages> spelling_languages() {
    std::lock_guard guard(languages_lock);
    return kept_languages;
}

void list_spelling_languages(const std::function<void()>& request_repaint) {
    set_spelling_languages(name_spelling_languages(system_spelling_languages(kSystemDictionaryFolder)));
    if (request_repaint) request_repaint();
}

void spawn_dictionary_loader(std::function<void()> request_repaint) {
    if (lister_started.exchange(true)) return;
    try {
        std::thread lister(list_spelling_languages, std::move(request_repaint));
        name_thread(lister, "tavrik dictionaries");
        lister.detach();
    } catch (const std::system_error&) {
        // Not retried: the settings show no list.
    }
}

std::string language_display_name(std::string_view tag) {
    const std::size_t cut = tag.find_first_of("_-");
    const std::string code = ascii_lower(tag.substr(0, cut));
    const std::string_view region = cut == std::string_view::npos ? std::string_view() : tag.substr(cut + 1);
    if (code.size() != 2) return std::string(tag);
    const auto it = std::find_if(kLanguageNames.begin(), kLanguageNames.end(),
                                 [&](const LanguageName& entry) { return entry.code == code; });
    if (it == kLanguageNames.end()) return std::string(tag);
    const std::string_view segment = region.substr(0, region.find_first_of("_-"));
    if (segment.size() == 2) return std::string(it->name) + " (" + ascii_upper(segment) + ")";
    return std::string(it->name);
}

}  // namespace tavrik
