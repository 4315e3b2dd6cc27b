#include "ui/pages/settings/settings_store.h"

#include <spdlog/spdlog.h>

#include <set>

#include "fs/disk_fs.h"
#include "shared/config_dir.h"
#include "shared/utf8.h"
#include "ui/pages/settings/config_file.h"
#include "core/history/history_fields.h"
#include "ui/pages/settings/settings_file.h"

namespace tavrik {
namespace {

std::string path_text(Fs& home, std::string_view name) { return (home.root() / std::string(name)).string(); }

// Whether a line of the file (blank lines aside) has a key the text a save would write lacks:
// a line without a TAB or without a key. A known key's value that didn't read is written
// anew under the same key, as it always was.
bool has_unkept_lines(std::string_view file, std::string_view saved) {
    auto key_of = [](std::string_view line) { return line.substr(0, line.find('\t')); };
    std::set<std::string_view> keys;
    for (std::string_view line : text_lines(saved)) keys.insert(key_of(line));
    for (std::string_view line : text_lines(file)) {
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!line.empty() && (line.find('\t') == std::string_view::npos || !keys.contains(key_of(line)))) return true;
    }
    return false;
}

}  // namespace

LoadedSettings load_settings_from(Fs& home, std::string_view file_name, std::chrono::system_clock::time_point now) {
    ConfigFileRead read = read_config_file(home, file_name, "settings", now);
    LoadedSettings out{read.text ? parse_settings(*read.text) : default_settings(), read.writable,
                       std::move(read.notice)};
    if (read.text && has_unkept_lines(*read.text, settings_text(out.settings))) out.unkept_text = std::move(read.text);
    return out;
}

LoadedSettings load_settings_with_notice() {
    std::optional<std::filesystem::path> home = config_dir();
    if (!home) return LoadedSettings{default_settings(), false, std::nullopt};
    DiskFs fs(*home, OutsideLinks::followed);
    return load_settings_from(fs, kSettingsFileName, std::chrono::system_clock::now());
}

Settings load_settings() { return load_settings_with_notice().settings; }

SettingsSaver::SettingsSaver(std::shared_ptr<Fs> home, std::string file_name, bool writable)
    : home_(std::move(home)), file_name_(std::move(file_name)), writable_(writable && home_ != nullptr) {
    if (!writable_) return;
    if (FsResult<std::string> read = home_->read(file_name_); read.ok()) known_ = std::move(*read);
}

void SettingsSaver::save(const Settings& settings, Clock::time_point now) {
    if (!writable_) return;
    pending_ = settings_text(settings);
    unsaved_.reset();
    tick(now);
}

void SettingsSaver::save_change(const Settings& settings, const std::function<void(Settings&)>& change,
                                Clock::time_point now) {
    if (!writable_) return;
    FsResult<std::string> on_disk = home_->read(file_name_);
    if (pending_ || unsaved_ || !on_disk.ok() || *on_disk == known_) {
        save(settings, now);
        return;
    }
    if (!is_utf8(*on_disk)) {
        // Not text: kept aside before this run's settings take its place.
        keep_first_ = std::move(*on_disk);
        save(settings, now);
        return;
    }
    Settings theirs = parse_settings(*on_disk);
    change(theirs);
    pending_ = settings_text(theirs);
    last_written_.reset();  // the file is theirs now, whatever this run wrote before
    if (has_unkept_lines(*on_disk, *pending_)) keep_first_ = std::move(*on_disk);
    tick(now);
}

void SettingsSaver::tick(Clock::time_point now) {
    if (!pending_) return;
    if (last_write_at_ && now - *last_write_at_ < kSettingsWriteGap) return;
    write_now(now);
}

void SettingsSaver::flush() {
    if (!pending_ && unsaved_) pending_ = std::move(unsaved_);
    unsaved_.reset();
    if (pending_) write_now(Clock::now());
}

void SettingsSaver::write_now(Clock::time_point now) {
    std::string text = std::move(*pending_);
    pending_.reset();
    if (last_written_ && *last_written_ == text) return;
    last_write_at_ = now;
    ++writes_;
    if (keep_first_) {
        std::string aside = damaged_name(file_name_, std::chrono::system_clock::now());
        for (int n = 2; home_->exists(aside) && n < 100; ++n)
            aside = damaged_name(file_name_, std::chrono::system_clock::now()) + "-" + std::to_string(n);
        FsResult<void> kept = home_->create_new(aside, *keep_first_);
        if (!kept.ok()) {
            spdlog::error("The settings file {} has lines tavrik can't read, and no copy of it could be made ({}); "
                          "it isn't written over",
                          path_text(*home_, file_name_), kept.error());
            unsaved_ = std::move(text);
            return;
        }
        keep_first_.reset();
        notice_ = "Your settings file had lines tavrik couldn't read. It was saved anew, and the old one is kept as " +
                  path_text(*home_, aside) + ".";
    }
    FsResult<void> wrote = home_->write(file_name_, text);
    if (wrote.ok()) {
        known_ = text;
        last_written_ = std::move(text);
        unsaved_.reset();
        return;
    }
    // Tried again at the next change, or at flush.
    unsaved_ = std::move(text);
    std::string path = path_text(*home_, file_name_);
    spdlog::error("Saving the settings to {} failed: {}", path, wrote.error());
    if (!failure_reported_) {
        failure_reported_ = true;
        notice_ = "tavrik couldn't save your settings to " + path + " (" + wrote.error() +
                  "). They stay as you set them until tavrik quits, and it tries again at the next change.";
    }
}

std::optional<std::string> SettingsSaver::take_notice() {
    std::optional<std::string> out = std::move(notice_);
    notice_.reset();
    return out;
}

}  // namespace tavrik
