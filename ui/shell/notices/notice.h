#pragma once
// A message to the user: its kind, text, optional heading, action buttons and how long its
// card stays on screen. Plain data; posting and showing are notice_center.h and notice_cards.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tavrik {

enum class NoticeKind : std::uint8_t { Info = 0, Success = 1, Warning = 2, Error = 3 };

// Whole seconds plus nanoseconds.
struct NoticeDuration {
    std::uint64_t seconds = 0;
    std::uint32_t nanos = 0;
    double in_seconds() const {
        return static_cast<double>(seconds) + static_cast<double>(nanos) / 1e9;
    }
    friend bool operator==(const NoticeDuration&, const NoticeDuration&) = default;
};

namespace notice_action {
struct RunCommand {
    std::string command_id;
    friend bool operator==(const RunCommand&, const RunCommand&) = default;
};
struct Open {
    std::string path;
    friend bool operator==(const Open&, const Open&) = default;
};
struct ShowInFolder {
    std::string path;
    friend bool operator==(const ShowInFolder&, const ShowInFolder&) = default;
};
struct PutBack {
    std::vector<std::string> items;
    friend bool operator==(const PutBack&, const PutBack&) = default;
};
struct UndoPropertyChange {
    std::uint64_t change = 0;
    friend bool operator==(const UndoPropertyChange&, const UndoPropertyChange&) = default;
};
// The open vault's folder is gone: have it found, or save the open notes into another.
struct FindGoneVault {
    friend bool operator==(const FindGoneVault&, const FindGoneVault&) = default;
};
struct SaveNotesElsewhere {
    friend bool operator==(const SaveNotesElsewhere&, const SaveNotesElsewhere&) = default;
};
// Files to open in tabs (texts kept outside a vault whose folder was gone).
struct OpenKept {
    std::vector<std::string> paths;
    friend bool operator==(const OpenKept&, const OpenKept&) = default;
};
// The open remote vault's server came back without its notes: the person's answer.
struct RemoteVaultChoice {
    enum class Choice : std::uint8_t { SendThisComputers, KeepOffline };
    Choice choice = Choice::KeepOffline;
    friend bool operator==(const RemoteVaultChoice&, const RemoteVaultChoice&) = default;
};
// The note at this disk path can be written neither at its place nor beside it: the person
// picks where its text goes.
struct SaveNoteAs {
    std::string note;
    friend bool operator==(const SaveNoteAs&, const SaveNoteAs&) = default;
};
// A kept version of a note (its time and object) beside the note as it is now.
struct CompareVersion {
    std::string note;  // disk path
    std::uint64_t time = 0;
    std::string object;
    friend bool operator==(const CompareVersion&, const CompareVersion&) = default;
};
}  // namespace notice_action

// What pressing a notice's button asks for; the alternatives are in code order 0 to 10.
using NoticeWhat =
    std::variant<notice_action::RunCommand, notice_action::Open, notice_action::ShowInFolder,
                 notice_action::PutBack, notice_action::UndoPropertyChange, notice_action::CompareVersion,
                 notice_action::FindGoneVault, notice_action::SaveNotesElsewhere, notice_action::OpenKept,
                 notice_action::RemoteVaultChoice, notice_action::SaveNoteAs>;

struct NoticeAction {
    std::string label;
    NoticeWhat what;
    friend bool operator==(const NoticeAction&, const NoticeAction&) = default;
};

inline constexpr NoticeDuration default_notice_time{5, 0};

struct Notice {
    std::string text;
    std::vector<NoticeAction> actions = {};
    std::optional<std::string> heading = {};
    // None: the card stays until the user closes it.
    std::optional<NoticeDuration> on_screen = default_notice_time;
    NoticeKind kind = NoticeKind::Info;

    static Notice info(std::string text) {
        return {std::move(text), {}, {}, default_notice_time, NoticeKind::Info};
    }
    static Notice success(std::string text) {
        return {std::move(text), {}, {}, default_notice_time, NoticeKind::Success};
    }
    static Notice warning(std::string text) {
        return {std::move(text), {}, {}, default_notice_time, NoticeKind::Warning};
    }
    static Notice error(std::string text) {
        return {std::move(text), {}, {}, default_notice_time, NoticeKind::Error};
    }

    Notice with_heading(std::string heading_text) &&;
    Notice with_action(std::string label, std::string command_id) &&;
    Notice with_open(std::string label, std::string path) &&;
    Notice with_show_in_folder(std::string label, std::string path) &&;
    Notice with_put_back(std::string label, std::vector<std::string> items) &&;
    // Stays on screen until closed.
    Notice sticky() &&;

    friend bool operator==(const Notice&, const Notice&) = default;
};

// The log line of a notice: "heading: text", or the text alone.
std::string notice_log_text(const Notice& notice);
// The age shown on a list entry: "just now", "3m ago", "2h ago".
std::string notice_age_text(double age_seconds);

}  // namespace tavrik
