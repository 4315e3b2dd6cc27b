#include "app/area/editors/spell_follower.h"

#include "app/plugins/plugin_table.h"
#include "plugin/look_sources/look_sources.h"

#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "editor/spelling/spell_pass.h"
#include "app/desktop/service_word_checker.h"
#include "spell/spell_service.h"
#include "spell/system_speller.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tavrik {
namespace {

// A speller that can't check says why, once: on the status line and in the log.
void tell_spelling_failure(App& app, double now) {
    if (app.spell_failure_told || !app.speller) return;
    const SpellStatus status = app.speller->spell_status();
    if (status.ready) return;
    app.spell_failure_told = true;
    log_at(LogLevel::Warn, "tavrik_app::spelling", "Spelling isn't checked: " + status.message);
    set_status(app, "Spelling isn't checked: " + status.message, now);
}

}  // namespace

SpellService system_spell_service_for(const std::string& languages, std::function<void()> wake) {
    std::optional<std::string> tag;
    if (!languages.empty()) tag = languages;
    SystemSpellOptions options;
    options.wake = std::move(wake);
    return system_spell_service(tag, std::move(options));
}

bool follow_spelling(App& app, double now) {
    if (app.speller && app.spell_languages != app.settings.spell_language) {
        app.spell_checker.reset();
        app.speller.reset();
    }
    if (!app.speller && app.settings.spell_check && !app.preview_mode) {
        const std::string languages = app.settings.spell_language;
        if (app.spell_maker) {
            app.speller = std::make_shared<SpellService>(app.spell_maker(languages));
        } else {
            std::function<void()> wake;
            if (app.waker) wake = [waker = app.waker] { waker->wake(); };
            app.speller = std::make_shared<SpellService>(system_spell_service_for(languages, std::move(wake)));
        }
        std::vector<std::string> personal =
            app.config_home ? read_personal_words_from(*app.config_home / "words.txt") : std::vector<std::string>{};
        // The program's own name is never a misspelling (its demo and notices use it).
        personal.insert(personal.end(), {"tavrik", "Tavrik"});
        app.speller->add_personal_words(personal);
        app.spell_languages = languages;
        app.spell_failure_told = false;
        app.spell_checker = std::make_shared<ServiceWordChecker>(*app.speller);
        for (const std::string& problem : reload_spelling(*app.speller, plugin_table(app).looks.plugin_spelling))
            set_status(app, problem, now);
    }
    if (!app.speller) return false;
    const bool changed = app.speller->install_dictionaries();
    tell_spelling_failure(app, now);
    for (const auto& problem : app.speller->take_problems()) {
        log_plugin_message(problem.plugin_id, static_cast<int>(LogLevel::Warn), "Spelling: " + problem.message);
    }
    return changed;
}

WordChecker* spell_checker_for_editors(App& app) {
    if (!app.settings.spell_check || !app.speller) return nullptr;
    return app.spell_checker.get();
}

}  // namespace tavrik
