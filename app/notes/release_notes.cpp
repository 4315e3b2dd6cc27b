#include "app/notes/release_notes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "app/notes/disk_paths.h"
#include "app/process/record/app.h"
#include "shared/version.h"
#include "shared/ascii_trim.h"
#include "shared/private_temp_dir.h"
#include "shared/result.h"

namespace tavrik {

const std::string_view kReleaseNotes =
    "tavrik 0.2.2-beta.8\n"
    "\n"
    "## Fixed\n"
    "\n"
    "### Writing\n"
    "\n"
    "- A number after \"#\", as in \"#1\", is no longer taken for a tag.\n"
    "- A \"#\" inside a link's address is no longer taken for a tag.\n";

namespace {

// This user's folder, 0700, not a link: the only kind reused between calls.
bool private_folder(const std::filesystem::path& folder) {
    struct stat st{};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0777) == 0700;
}

Result<std::filesystem::path> notes_folder() {
    static std::mutex lock;
    static std::optional<std::filesystem::path> folder;
    std::lock_guard guard(lock);
    if (folder && private_folder(*folder)) return *folder;
    Result<std::filesystem::path> made = private_temp_dir(std::string("tavrik-") + kVersion);
    if (made) folder = *made;
    return made;
}

Result<void> write_new(const std::filesystem::path& path, std::string_view text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return make_error(std::strerror(errno));
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = errno;
            ::close(fd);
            return make_error(std::strerror(error));
        }
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) return make_error(std::strerror(errno));
    return {};
}

}  // namespace

std::string release_notes_page(std::string_view notes, std::string_view version) {
    std::string_view body = trim_blanks_and_breaks(notes);
    const std::string_view first = body.substr(0, body.find('\n'));
    if (first == "tavrik " + std::string(version) || first == "tavrik v" + std::string(version)) {
        body = trim_blanks_and_breaks(body.substr(first.size()));
    }
    std::string page = "# What's new in tavrik " + std::string(version) + "\n\n";
    page += body.empty() ? std::string_view("Nothing was said about this release.") : body;
    page += '\n';
    return page;
}

void show_release_notes(App& app, double now) {
    Result<std::filesystem::path> folder = notes_folder();
    if (!folder) {
        set_status(app, "Couldn't show the release notes: " + folder.error(), now);
        return;
    }
    const std::filesystem::path file = *folder / "Release notes.md";
    const std::filesystem::path part =
        *folder / (".Release notes." + std::to_string(::getpid()) + "." +
                   std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + ".part");
    Result<void> written = write_new(part, release_notes_page(kReleaseNotes, kVersion));
    if (written && ::rename(part.c_str(), file.c_str()) != 0) written = make_error(std::strerror(errno));
    if (!written) {
        ::unlink(part.c_str());
        set_status(app, "Couldn't show the release notes: " + written.error(), now);
        return;
    }
    open_or_focus(app, file, std::string("Release notes \u00b7 ") + kVersion, now);
}

}  // namespace tavrik
