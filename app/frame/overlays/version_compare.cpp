#include "app/frame/overlays/version_compare.h"

#include <functional>

#include <fmt/format.h>

#include "app/process/record/note_targets.h"
#include "app/notes/dialogs/dialog_bodies.h"
#include "app/notes/documents/keep_version.h"
#include "app/notes/documents/note_tabs.h"
#include "app/process/record/app.h"
#include "app/process/vault_state/remote_host.h"
#include "core/dates/dates.h"
#include "core/history/line_diff.h"
#include "core/history/version_text.h"
#include "fs/vault_path.h"
#include "fs/prefix_varint.h"
#include "shared/utf8.h"
#include "ui/shell/panels/history_compare.h"
#include "ui/shell/panels/versions_panel.h"

namespace tavrik {
namespace {

// The note now: the editor's own text when it is open (a shared snapshot, turned into a string
// only when the diff is worked out again), else the disk's. `source` marks which text it is.
// The versions are held against it as they are compared (compared_text).
struct NoteNow {
    std::optional<Rope> open_text;
    std::string disk_text;
    std::uint64_t source = 0;

    std::string text() const { return open_text ? open_text->to_string() : disk_text; }
};

std::optional<NoteNow> note_now(const App& app, const std::filesystem::path& path) {
    if (std::optional<std::size_t> i = note_index_of_path(app, path)) {
        const OpenNote& note = app.notes[*i];
        return NoteNow{note.editor.doc.rope(), {}, (note.tab_id << 32) ^ note.edit_version()};
    }
    if (!app.fs || !app.vault_path) return std::nullopt;
    std::optional<std::string> vault = vault_path_of(*app.vault_path, path);
    if (!vault) return std::nullopt;
    FsResult<std::string> text = app.fs->read(*vault);
    if (!text) return NoteNow{};
    const std::uint64_t source = fnv1a64(*text) | 1;
    return NoteNow{std::nullopt, std::move(*text), source};
}

std::string date_label(std::uint64_t time, std::uint64_t now) {
    const std::string today = format_unix_time(static_cast<std::int64_t>(now), "%Y-%m-%d");
    const std::string yesterday = format_unix_time(static_cast<std::int64_t>(now >= 86400 ? now - 86400 : 0), "%Y-%m-%d");
    const std::string day = format_unix_time(static_cast<std::int64_t>(time), "%Y-%m-%d");
    const std::string clock = format_unix_time(static_cast<std::int64_t>(time), "%H:%M");
    if (day == today) return "Today, " + clock;
    if (day == yesterday) return "Yesterday, " + clock;
    return day + " " + clock;
}

// The changes turning `now` into `target` line by line, ascending, in positions of `now`: the
// lines both hold are left out of them.
std::vector<TextChange> line_edits(std::string_view now, std::string_view target) {
    const std::vector<std::string_view> a = split_lines(now);
    const std::vector<std::string_view> b = split_lines(target);
    std::vector<TextChange> changes;
    std::size_t i = 0, j = 0;
    CharIdx at(0);
    bool joined = false;  // the run goes into the change before it
    for (const DiffRun& run : diff_lines(a, b, DiffClock::now() + std::chrono::seconds(1))) {
        if (run.kind == DiffKind::Equal) {
            for (std::size_t n = 0; n < run.count; ++n) at = CharIdx(at.value + utf8_char_count(a[i++]));
            j += run.count;
            joined = false;
            continue;
        }
        if (!joined) changes.push_back(TextChange{{}, at, at});
        joined = true;
        TextChange& change = changes.back();
        for (std::size_t n = 0; n < run.count; ++n) {
            if (run.kind == DiffKind::Delete) {
                at = CharIdx(at.value + utf8_char_count(a[i++]));
                change.to = at;
            } else {
                change.text += b[j++];
            }
        }
    }
    return changes;
}

// The note put back to the version as one undo step. The lines of the properties the saves
// stamp stay the note's and out of the step: a save stamping them later would otherwise land
// inside the step, and the step and all before it could no longer be undone.
void restore(App& app, const VersionCompare& request, const std::string& text, std::uint64_t now, std::string said,
             double frame_time) {
    // A note open only to read is not written over.
    if (refuse_read_only(app, request.note, frame_time)) return;
    std::optional<std::size_t> index = note_index_of_path(app, request.note);
    if (!index) {
        open_document(app, request.note, true, {}, frame_time);
        index = note_index_of_path(app, request.note);
    }
    if (!index) return;
    OpenNote& note = app.notes[*index];
    if (note.read_only) return;
    Document& doc = note.editor.doc;
    const std::string current = doc.rope().to_string();
    if (app.fs && app.vault_path) {
        if (std::optional<std::string> vault = vault_path_of(*app.vault_path, request.note)) {
            const HistoryStore store = HistoryStore::open(app.fs, app.device_id.empty() ? "preview" : app.device_id);
            (void)store.save_version(*vault, current, now, true);
        }
    }
    if (!is_utf8(text)) return;
    std::vector<TextChange> changes =
        line_edits(current, normalize_newlines(doc, restored_text(text, current, automatic_property_keys(app))));
    if (!changes.empty()) {
        std::vector<Selection> carried = carry_selections(doc.selections(), changes);
        doc.apply_edit(std::move(changes), std::move(carried), StepKind::other);
    }
    note.preview = false;
    set_status(app, std::move(said), frame_time);
}

std::string version_ordinal(std::size_t n) {
    const std::size_t tens = n % 100;
    const std::size_t ones = n % 10;
    const char* suffix = tens >= 11 && tens <= 13 ? "th"
                         : ones == 1              ? "st"
                         : ones == 2              ? "nd"
                         : ones == 3              ? "rd"
                                                  : "th";
    return std::to_string(n) + suffix;
}

}  // namespace

std::string restored_version_status(const std::vector<VersionEntry>& versions, std::size_t index, std::uint64_t now) {
    const DayLabels days = day_labels(now);
    const std::string label = version_time_label(versions.at(index).time, days);
    std::size_t same = 0;
    std::size_t newer = 0;  // of those with the label, above it in the list
    for (std::size_t i = 0; i < versions.size(); ++i) {
        if (version_time_label(versions[i].time, days) != label) continue;
        ++same;
        if (i > index) ++newer;
    }
    if (same < 2) return "Back to the version from " + label;
    if (same == 2)
        return fmt::format("Back to the {} of the two versions from {}", newer == 0 ? "newer" : "older", label);
    const std::string which =
        newer == 0 ? "newest" : newer + 1 == same ? "oldest" : version_ordinal(newer + 1) + " newest";
    return fmt::format("Back to the {} of the {} versions from {}", which, same, label);
}

CompareAction compare_action(std::uint8_t code) {
    switch (code) {
    case 0: return CompareAction::Close;
    case 1: return CompareAction::Restore;
    case 2: return CompareAction::Copy;
    case 3: return CompareAction::Older;
    case 255: return CompareAction::Nothing;
    default: return CompareAction::Newer;
    }
}

CompareWindow compare_window_view(const KitContext& kit) {
    return [&kit](VersionCompare& request, const CompareInputs& inputs) -> std::uint8_t {
        CompareData data;
        data.title = inputs.date_label;
        data.subtitle = inputs.title;
        data.can_restore = inputs.differs;
        data.has_before = inputs.older;
        data.has_after = inputs.newer;
        data.quiet = request.quiet;
        // The diff and the text are lent to the window for the frame rather than copied.
        const bool lent =
            inputs.diff == &request.diff && inputs.version_text.data() == request.version_text.data();
        if (lent) {
            data.lines = std::move(request.diff);
            data.text = std::move(request.version_text);
        } else {
            if (inputs.diff) data.lines = *inputs.diff;
            data.text = std::string(inputs.version_text);
        }
        const CompareAnswer answer = compare_window(kit, data, request.mode, request.marks);
        if (lent) {
            request.diff = std::move(data.lines);
            request.version_text = std::move(data.text);
        }
        return static_cast<std::uint8_t>(answer);
    };
}

std::string compare_title(std::size_t index, std::size_t count, std::uint64_t time, std::uint64_t now, bool outside) {
    if (outside) return fmt::format("{} · version {} of {}", outside_version_label(time, now), index + 1, count);
    if (index == 0) return "The note as it was first kept";
    return fmt::format("{} · version {} of {}", relative_time_text(time, now), index + 1, count);
}

namespace {

// The version shown, by its place among the versions oldest first.
struct ShownVersion {
    const std::vector<VersionEntry>& versions;
    std::size_t index = 0;
    std::size_t count = 0;
    std::uint64_t time = 0;
    bool outside = false;  // another program's text
};

// The view's frame for the version whose texts are in the request, and what its answer does.
// `step_to` makes the request name the version at another place.
std::optional<VersionCompare> answer_compare(App& app, VersionCompare request, const CompareWindow& window,
                                             const ShownVersion& shown,
                                             const std::function<void(VersionCompare&, std::size_t)>& step_to,
                                             std::uint64_t now, double frame_time) {
    CompareInputs inputs;
    inputs.date_label = date_label(shown.time, now);
    inputs.title = compare_title(shown.index, shown.count, shown.time, now, shown.outside);
    inputs.diff = &request.diff;
    inputs.version_text = request.version_text;
    inputs.differs = request.differs;
    inputs.older = shown.index > 0;
    inputs.newer = shown.index + 1 < shown.count;

    const CompareAction action = compare_action(window(request, inputs));
    const auto step = [&](std::size_t i) {
        step_to(request, i);
        request.marks.clear();
        request.diff_key.reset();
        request.diff.clear();
    };
    switch (action) {
    case CompareAction::Close: return std::nullopt;
    case CompareAction::Nothing: return request;
    case CompareAction::Copy:
        if (app.clipboard) app.clipboard->set_text(request.version_text);
        set_status(app, "Copied that version", frame_time);
        return request;
    case CompareAction::Older:
        if (inputs.older) step(shown.index - 1);
        return request;
    case CompareAction::Newer:
        if (inputs.newer) step(shown.index + 1);
        return request;
    case CompareAction::Restore: {
        const std::string whole = request.version_text;
        restore(app, request, whole, now, restored_version_status(shown.versions, shown.index, now), frame_time);
        return std::nullopt;
    }
    }
    return request;
}

// A remote vault's page: the server's versions and their texts, fetched on workers. Until the
// texts have come the view shows the version empty, and the next frame asks again.
std::optional<VersionCompare> server_compare_frame(App& app, VersionCompare request, const CompareWindow& window,
                                                   const std::string& vault, std::uint64_t now, double frame_time) {
    if (!app.remote_host) return std::nullopt;
    Result<std::vector<RemoteVersion>> listed = app.remote_host->page_versions(vault);
    if (!listed) return std::nullopt;
    const std::vector<RemoteVersion>& versions = *listed;
    // Listed like kept versions; a text is fetched from the server by the version's number.
    const std::vector<VersionEntry> entries = server_version_entries(versions);
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < versions.size(); ++i)
        if (versions[i].n == *request.server_version) index = i;
    if (!index) return std::nullopt;
    const auto text_of = [&](std::size_t i) -> std::optional<std::string> {
        Result<std::optional<std::string>> text = app.remote_host->page_version_text(vault, versions[i].n);
        return text ? *text : std::nullopt;
    };

    const NoteNow current = note_now(app, request.note).value_or(NoteNow{});
    const CompareDiffKey key{*index, request.mode, current.source};
    if (request.diff_key != key) {
        request.version_text.clear();
        request.differs = false;
        request.diff.clear();
        const std::optional<std::string> whole = text_of(*index);
        const std::optional<std::string> before =
            request.mode != CompareMode::AgainstBefore || *index == 0 ? std::optional<std::string>("") : text_of(*index - 1);
        if (whole && before) {
            const std::vector<std::string> keys = automatic_property_keys(app);
            const std::string body = split_front_matter(*whole, keys);
            const std::string now_text = compared_text(app, current.text());
            request.version_text = *whole;
            request.differs = body != now_text;
            if (request.mode == CompareMode::AgainstBefore) {
                request.diff = diff_versions(split_front_matter(*before, keys), body);
                request.quiet = quiet_change(*index == 0 ? std::nullopt : std::optional<std::string_view>(*before), *whole);
            } else if (request.mode == CompareMode::AgainstNow) {
                request.diff = diff_versions(body, now_text);
            }
            request.diff_key = key;
        }
    }
    const ShownVersion shown{entries, *index, entries.size(), entries[*index].time};
    return answer_compare(
        app, std::move(request), window, shown,
        [&](VersionCompare& r, std::size_t i) {
            r.time = entries[i].time;
            r.server_version = versions[i].n;
        },
        now, frame_time);
}

}  // namespace

std::optional<VersionCompare> version_compare_frame(App& app, VersionCompare request, const CompareWindow& window,
                                                    std::uint64_t now, double frame_time) {
    if (!app.vault_path || !app.fs) return std::nullopt;
    const std::optional<std::string> vault = vault_path_of(*app.vault_path, request.note);
    if (!vault) return std::nullopt;
    if (request.server_version) return server_compare_frame(app, std::move(request), window, *vault, now, frame_time);
    const HistoryStore store = HistoryStore::open(app.fs, app.device_id.empty() ? "preview" : app.device_id);
    VersionsView versions;
    versions.versions = store.list_versions(*vault);
    std::optional<std::size_t> index;
    for (std::size_t i = 0; i < versions.versions.size(); ++i) {
        const VersionEntry& v = versions.versions[i];
        if (v.time == request.time && v.object == request.object) index = i;
    }
    if (!index) return std::nullopt;
    const VersionEntry& shown = versions.versions[*index];

    const NoteNow current = note_now(app, request.note).value_or(NoteNow{});
    const CompareDiffKey key{*index, request.mode, current.source};
    if (request.diff_key != key) {
        // Versions never change, so the texts are read again only for another version, mode or
        // note text.
        const std::vector<std::string> keys = automatic_property_keys(app);
        const std::optional<std::string> body = read_version_body(versions, store, *index, keys);
        const std::string now_text = compared_text(app, current.text());
        TextCache texts;
        request.version_text = store.read_version_text(shown, texts).value_or("");
        request.differs = body && *body != now_text;
        request.diff.clear();
        if (body && request.mode == CompareMode::AgainstBefore) {
            const std::string before =
                *index == 0 ? std::string() : read_version_body(versions, store, *index - 1, keys).value_or("");
            request.diff = diff_versions(before, *body);
            std::optional<std::string> before_whole;
            if (*index > 0) before_whole = store.read_version_text(versions.versions[*index - 1], texts);
            request.quiet = quiet_change(before_whole ? std::optional<std::string_view>(*before_whole)
                                                      : std::optional<std::string_view>(),
                                         request.version_text);
        } else if (body && request.mode == CompareMode::AgainstNow) {
            request.diff = diff_versions(*body, now_text);
        }
        request.diff_key = key;
    }
    return answer_compare(
        app, std::move(request), window,
        {versions.versions, *index, versions.versions.size(), shown.time, shown.outside},
        [&](VersionCompare& r, std::size_t i) {
            r.time = versions.versions[i].time;
            r.object = versions.versions[i].object;
        },
        now, frame_time);
}

}  // namespace tavrik
