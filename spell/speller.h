#pragma once
// One spell checker. A speller has exactly one holder and is used on one thread at a time:
// it may be made on a loader thread and handed to the UI thread, which uses it from then on.

#include <string>
#include <vector>

namespace tavrik {

class Speller {
public:
    virtual ~Speller() = default;

    // The language checked: a tag such as "en-US", or a dictionary file's stem ("en_US").
    virtual std::string language() const = 0;
    // Where the words come from: the folder holding the dictionary files.
    virtual std::string name() const = 0;
    // One answer per word, in order: true where the word is spelt right.
    virtual std::vector<bool> check_words(const std::vector<std::string>& words) = 0;
    // Spellings for the word, best first.
    virtual std::vector<std::string> suggest(const std::string& word) = 0;
    // True when the speller keeps the word in a dictionary of its own beyond its life.
    virtual bool add_word(const std::string& word) = 0;
};

}  // namespace tavrik
