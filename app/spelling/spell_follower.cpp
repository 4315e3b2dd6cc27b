#include "app/spelling/spell_follower.h"

#include "app/logging/log.h"
#include "app/record/app.h"
#include "app/spelling/personal_words.h"
#include "app/spelling/service_word_checker.h"
#include "spell/spell_service.h"
#include "spell/system_speller.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tavrik {

SpellService system_spell_service_for(const std::string& languages, std::function<void()> wake) {
    std::optional<std::string> tag;
    if (!languages.empty()) tag = languages;
    SystemSpellOptions options;
    options.wake = std::move(wake);
    return system_spell_service(tag, std::move(options));
}

bool follow_spelling(App& app) {
    if (app.spell && app.spell_languages != app.settings.spell_language) {
        app.spell_checker.reset();
        app.spell.reset();
    }
    if (!app.spell && app.settings.spell_check && !app.preview_mode) {
        const std::string languages = app.settings.spell_language;
        if (app.spell_maker) {
            app.spell = std::make_shared<SpellService>(app.spell_maker(languages));
        } else {
            std::function<void()> wake;
            if (app.waker) wake = [waker = app.waker] { waker->wake(); };
            app.spell = std::make_shared<SpellService>(system_spell_service_for(languages, std::move(wake)));
        }
        app.spell->add_personal_words(read_personal_words(app.config_home));
        app.spell_languages = languages;
        app.spell_checker = std::make_shared<ServiceWordChecker>(*app.spell);
        // Plugins' dictionaries join here once plugins run in this build.
    }
    if (!app.spell) return false;
    const bool changed = app.spell->install_dictionaries();
    for (const auto& problem : app.spell->take_problems()) {
        log_plugin_message(problem.plugin_id, static_cast<int>(LogLevel::Warn), "Spelling: " + problem.message);
    }
    return changed;
}

WordChecker* spell_checker_for_editors(App& app) {
    if (!app.settings.spell_check || !app.spell) return nullptr;
    return app.spell_checker.get();
}

}  // namespace tavrik
