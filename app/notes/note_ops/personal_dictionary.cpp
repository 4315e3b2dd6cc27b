#include "app/notes/note_ops/personal_dictionary.h"

#include <algorithm>
#include <vector>

#include "app/process/logging/log.h"
#include "app/process/record/app.h"
#include "editor/spelling/spell_pass.h"
#include "fs/atomic_write.h"
#include "spell/spell_service.h"

namespace tavrik {

Result<bool> keep_personal_word(const std::filesystem::path& file, std::string_view word) {
    std::vector<std::string> words = read_personal_words_from(file);
    if (std::find(words.begin(), words.end(), word) != words.end()) return false;
    words.emplace_back(word);
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    std::string text;
    for (const std::string& w : words) text += w + "\n";
    if (FsResult<void> written = write_file_atomic(file, text); !written) return make_error(written.error());
    return true;
}

void add_to_dictionary(App& app, std::string_view word) {
    if (!app.speller || !app.saves_settings || !app.persists) return;
    if (app.speller->add_personal_word(std::string(word))) return;  // the system's checker kept it
    if (!app.config_home) return;
    const std::filesystem::path file = *app.config_home / "words.txt";
    if (Result<bool> kept = keep_personal_word(file, word); !kept)
        log_at(LogLevel::Warn, "tavrik_app::app",
               "Couldn't keep " + std::string(word) + " as spelled right in " + file.string() + ": " + kept.error());
}

}  // namespace tavrik
