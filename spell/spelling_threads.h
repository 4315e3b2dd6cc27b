#pragma once
// The threads that keep dictionary reading off the UI thread: a "tavrik-spell" loader per
// plugin that brings dictionaries, which sends one `DictionaryBatch` and ends, and the
// once-per-process "tavrik dictionaries" thread that lists the spelling languages this
// computer has. Also the English names of language tags.

#include "shared/channel.h"
#include "spell/spell_service.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrik {

// The stem a loader gives a dictionary: the path's last component without its last
// extension ("en_US.aff" → "en_US", ".aff" → ".aff"); empty when the path ends in no plain
// name (a root, ".", "..").
std::string dictionary_stem(std::string_view path);

// Reads every dictionary in order and sends one batch: the spellers read, and a message
// "its dictionary couldn't be read: …" for each that wasn't.
void load_plugin_dictionaries(const std::vector<std::string>& aff_paths, Sender<DictionaryBatch> sender);

// Starts a detached "tavrik-spell" thread running `load_plugin_dictionaries`; nothing when
// the thread cannot be started.
std::optional<Receiver<DictionaryBatch>> start_dictionary_loader(const std::vector<std::string>& aff_paths);

using SpellingLanguages = std::vector<std::pair<std::string, std::string>>;  // (tag, English name)

// Pairs each tag with its display name, sorted by name (bytes), stably.
SpellingLanguages name_spelling_languages(const std::vector<std::string>& tags);

// The thread body: lists the installed languages, keeps the list once, asks for a frame.
void list_spelling_languages(const std::function<void()>& request_repaint);

// Starts the "tavrik dictionaries" thread at most once in the process, however often it is
// called; a failure to start is not retried.
void spawn_dictionary_loader(std::function<void()> request_repaint);

// The list once the thread has kept it; nothing before.
std::optional<SpellingLanguages> spelling_languages();

// Keeps `languages` as the process's list unless one is kept already; true when kept.
bool set_spelling_languages(SpellingLanguages languages);

// "en-US" → "English (US)", "pt_br" → "Portuguese (BR)", "sr-Latn-RS" → "Serbian"; a tag
// whose language the table lacks comes back unchanged.
std::string language_display_name(std::string_view tag);

// Names a thread for debuggers and `top` (at most 15 bytes are kept).
void name_thread(std::thread& thread, std::string_view name);

}  // namespace tavrik
