#pragma once
// The settings file in the configuration home, kept safe: a file that exists but is not text
// is moved aside (never deleted) before defaults are used; one that cannot be read, or cannot
// be moved aside, is never written over this run. Saves are throttled to one every half
// second, and the last state always lands on flush (close and quit). A failed write is logged
// with its path and error and reported once per run; memory keeps the settings.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "fs/fs.h"
#include "ui/pages/settings/settings.h"

namespace tavrik {

inline constexpr std::string_view kSettingsFileName = "settings";
inline constexpr std::chrono::milliseconds kSettingsWriteGap{500};

struct LoadedSettings {
    Settings settings;
    // False when the file must not be written over this run.
    bool writable = true;
    // One sentence for the user, when the file could not be used.
    std::optional<std::string> notice;
    // The file as read, when some of its lines don't come back in the text a save writes:
    // the saver keeps it aside before its first write (SettingsSaver::keep_before_first_write).
    std::optional<std::string> unkept_text;
};

// `home` is the configuration home's file system; `now` names a damaged file's aside copy.
LoadedSettings load_settings_from(Fs& home, std::string_view file_name,
                                  std::chrono::system_clock::time_point now);

// The defaults without a configuration home; otherwise the file read as above.
LoadedSettings load_settings_with_notice();
// The record alone, as start-up reads it before logging exists.
Settings load_settings();

class SettingsSaver {
public:
    using Clock = std::chrono::steady_clock;

    // Nothing is ever written when home is null or the file is not writable.
    SettingsSaver(std::shared_ptr<Fs> home, std::string file_name, bool writable);

    // Asks for the settings to be kept: written now when the last write is half a second
    // old, else when tick or flush comes after that.
    void save(const Settings& settings, Clock::time_point now);
    // Keeps `settings`, in which `change` is already made, as save does; but when the file is
    // no longer what this run read or last wrote (another program wrote it) and nothing of this
    // run waits to be written, `change` is made to the file's own settings instead, so what the
    // other program wrote stays.
    void save_change(const Settings& settings, const std::function<void(Settings&)>& change, Clock::time_point now);
    void tick(Clock::time_point now);
    // Writes what waits, whatever the time: on closing the settings window and at quit.
    void flush();
    bool pending() const { return pending_.has_value() || unsaved_.has_value(); }
    // The write-failure sentence, once per run; none afterwards.
    std::optional<std::string> take_notice();
    std::size_t writes() const { return writes_; }
    // The first write first keeps this text as NAME.damaged-…, with a notice naming the copy;
    // while no copy can be made, nothing is written over the file.
    void keep_before_first_write(std::string original) { keep_first_ = std::move(original); }

private:
    void write_now(Clock::time_point now);

    std::shared_ptr<Fs> home_;
    std::string file_name_;
    bool writable_;
    std::optional<std::string> pending_;
    std::optional<std::string> unsaved_;  // the text of a failed write
    std::optional<std::string> last_written_;
    std::optional<std::string> known_;  // the file as this run last read or wrote it
    std::optional<Clock::time_point> last_write_at_;
    std::optional<std::string> notice_;
    bool failure_reported_ = false;
    std::optional<std::string> keep_first_;
    std::size_t writes_ = 0;
};

}  // namespace tavrik
