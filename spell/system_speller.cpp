#include "spell/system_speller.h"

#include "spell/ascii_text.h"
#include "spell/dictionary_speller.h"
#include "spell/spelling_threads.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <thread>

namespace tavrik {

namespace {

std::string stem_for_tag(std::string_view tag) {
    std::string stem(tag);
    std::replace(stem.begin(), stem.end(), '-', '_');
    return stem;
}

std::string tag_for_stem(std::string_view stem) {
    std::string tag(stem);
    std::replace(tag.begin(), tag.end(), '_', '-');
    return tag;
}

bool is_plain_tag(std::string_view tag) {
    if (tag.empty() || tag.size() > 64) return false;
    return std::all_of(tag.begin(), tag.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

bool is_file(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

SystemSpeller::SystemSpeller(std::string language, std::string name, std::unique_ptr<DictionarySpeller> dictionary)
    : language_(std::move(language)), name_(std::move(name)), dictionary_(std::move(dictionary)) {}

SystemSpeller::~SystemSpeller() = default;

std::vector<bool> SystemSpeller::check_words(const std::vector<std::string>& words) {
    return dictionary_->check_words(words);
}

std::vector<std::string> SystemSpeller::suggest(const std::string& word) {
    return dictionary_->suggest(word);
}

bool SystemSpeller::add_word(const std::string& word) {
    return dictionary_->add_word(word);
}

std::optional<std::string> locale_language_tag(std::string_view locale) {
    locale = locale.substr(0, locale.find_first_of(".@"));
    if (locale.empty() || locale == "C" || locale == "POSIX") return std::nullopt;
    return tag_for_stem(locale);
}

std::string wanted_spell_tag(const std::optional<std::string>& setting, const SystemSpellOptions& options) {
    if (setting && !setting->empty()) return *setting;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        std::optional<std::string> value;
        if (options.environment) {
            value = options.environment(name);
        } else if (const char* raw = std::getenv(name)) {
            value = std::string(raw);
        }
        if (!value || value->empty()) continue;
        // The first variable that is set decides, as the C library's own lookup does.
        if (std::optional<std::string> tag = locale_language_tag(*value)) return *tag;
        break;
    }
    return "en-US";
}

bool system_tag_supported(const std::string& folder, std::string_view tag) {
    if (!is_plain_tag(tag)) return false;
    const std::filesystem::path base = std::filesystem::path(folder) / stem_for_tag(tag);
    return is_file(base.string() + ".aff") && is_file(base.string() + ".dic");
}

std::vector<std::string> system_spelling_languages(std::string_view folder) {
    std::vector<std::string> stems;
    std::error_code error;
    for (std::filesystem::directory_iterator it(std::filesystem::path(folder), error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path& path = it->path();
        if (path.extension() != ".dic") continue;
        const std::string stem = path.stem().string();
        if (!is_plain_tag(stem) || !system_tag_supported(std::string(folder), tag_for_stem(stem))) continue;
        stems.push_back(stem);
    }
    std::sort(stems.begin(), stems.end());
    std::vector<std::string> tags;
    tags.reserve(stems.size());
    for (const std::string& stem : stems) tags.push_back(tag_for_stem(stem));
    return tags;
}

SpellService system_spell_service(const std::optional<std::string>& tag, SystemSpellOptions options,
                                  DictionaryLoaderStart start_loader) {
    const std::string wanted = wanted_spell_tag(tag, options);
    std::optional<std::string> chosen;
    for (const std::string& candidate : {wanted, std::string("en-US")}) {
        if (system_tag_supported(options.dictionary_folder, candidate)) {
            chosen = candidate;
            break;
        }
    }
    if (!chosen) {
        std::string package = "hunspell-" + ascii_lower(is_plain_tag(wanted) ? wanted : std::string("en-US"));
        return new_spell_service(
            MainSpellerFailed{"There's no spelling dictionary for " + wanted + " in " + options.dictionary_folder +
                              ". Install one, such as the package " + package + "."},
            std::move(start_loader));
    }

    // The dictionary is read on a loader thread, never on the UI thread.
    const std::string stem = stem_for_tag(*chosen);
    const std::string aff_path = (std::filesystem::path(options.dictionary_folder) / (stem + ".aff")).string();
    auto [sender, receiver] = make_channel<Result<std::unique_ptr<Speller>>>();
    try {
        std::thread loader([sender = std::move(sender), language = *chosen, name = options.dictionary_folder, stem,
                            aff_path, wake = options.wake]() mutable {
            Result<std::unique_ptr<DictionarySpeller>> read = read_dictionary_text(stem, aff_path);
            if (read.ok()) {
                sender.send(std::unique_ptr<Speller>(
                    std::make_unique<SystemSpeller>(language, name, std::move(read.value()))));
            } else {
                sender.send(make_error("the spelling dictionary couldn't be read: " + read.error()));
            }
            sender = {};  // gone before the wake, so the next frame sees the end
            if (wake) wake();
        });
        name_thread(loader, "tavrik-spell");
        loader.detach();
    } catch (const std::system_error& e) {
        return new_spell_service(
            MainSpellerFailed{std::string("the spelling dictionary couldn't be read: ") + e.what()},
            std::move(start_loader));
    }
    return new_spell_service(MainSpellerLoading{.language = *chosen,
                                                .name = options.dictionary_folder,
                                                .speller = std::move(receiver)},
                             std::move(start_loader));
}

}  // namespace tavrik
