#include "app/process/logging/not_in_build.h"

#include <mutex>
#include <set>
#include <string>

#include "app/process/logging/log.h"

namespace tavrik {

void note_once(std::string_view sentence) {
    static std::mutex lock;
    static std::set<std::string, std::less<>> told;
    {
        std::lock_guard guard(lock);
        if (told.find(sentence) != told.end()) return;
        told.emplace(sentence);
    }
    log_at(LogLevel::Info, "tavrik_app", std::string(sentence));
}

void note_not_in_build(std::string_view what) { note_once(std::string(what) + " is not in this build"); }

}  // namespace tavrik
