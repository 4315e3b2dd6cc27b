#pragma once
// The spelling service follows the settings once a frame: made when spelling is first on,
// dropped when the languages change, fed its finished dictionaries, its problems logged.

#include <functional>
#include <string>

namespace tavrik {

struct App;
class SpellService;
class WordChecker;

// The spelling follower of the frame: true when the editors need a new frame. A speller that
// can't check says why once, on the status line and in the log.
bool follow_spelling(App& app, double now);

// What the editors check words with this frame: nothing while spelling is off or no
// service exists.
WordChecker* spell_checker_for_editors(App& app);

// The service for a language setting with this computer's dictionaries; `wake` asks for a
// frame once the dictionary has been read.
SpellService system_spell_service_for(const std::string& languages, std::function<void()> wake);

}  // namespace tavrik
