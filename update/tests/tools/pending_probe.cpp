// A stand-in for the program in one version (PROBE_VERSION): it looks at the pending update as
// tavrik's start does, logs its arguments and what it found to $PROBE_LOG, starts the build
// put back on Relaunch, and "draws its first frame" (making the update final) unless a file
// "crash-{version}" stands in $PROBE_CONFIG's parent folder, in which case it ends first. A
// start with arguments notes a standard input other than /dev/null.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "update/update_install.h"

namespace {

std::string outcome_text(const tavrik::UpdateOutcome& outcome) {
    using namespace tavrik::update_outcome;
    if (const auto* u = std::get_if<Updated>(&outcome)) return "updated " + u->from;
    if (const auto* r = std::get_if<Relaunch>(&outcome)) return "relaunch " + r->to;
    if (const auto* p = std::get_if<PutBack>(&outcome)) return "putback " + p->to;
    return "nothing";
}

}  // namespace

int main(int argc, char** argv) {
    const char* log = std::getenv("PROBE_LOG");
    const char* config = std::getenv("PROBE_CONFIG");
    if (!log || !config) return 2;
    const std::filesystem::path folder(config);
    const tavrik::UpdateOutcome outcome = tavrik::check_pending_update(folder, PROBE_VERSION);
    std::string line = PROBE_VERSION;
    for (int i = 1; i < argc; ++i) line += std::string(" ") + argv[i];
    // A build started after an update reads nothing from whoever started it.
    struct stat in {}, null{};
    if (argc > 1 && (fstat(0, &in) != 0 || stat("/dev/null", &null) != 0 || in.st_rdev != null.st_rdev))
        line += " (stdin isn't /dev/null)";
    line += " : " + outcome_text(outcome) + "\n";
    {
        std::ofstream(log, std::ios::app) << line;
    }
    if (const auto* relaunch = std::get_if<tavrik::update_outcome::Relaunch>(&outcome)) {
        return tavrik::relaunch_after_update(relaunch->program, static_cast<std::uint32_t>(getpid())) ? 0 : 1;
    }
    if (std::filesystem::exists(folder.parent_path() / ("crash-" + std::string(PROBE_VERSION)))) return 3;
    if (std::optional<tavrik::Pending> kept = tavrik::make_update_final(folder, PROBE_VERSION))
        tavrik::read_staged_update(*kept);
    std::ofstream(log, std::ios::app) << PROBE_VERSION << " drew its first frame\n";
    return 0;
}
