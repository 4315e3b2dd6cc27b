#include "app/notes/note_ops/template_jobs.h"

#include <algorithm>

#include "app/notes/documents/auto_properties.h"
#include "app/notes/documents/document_files.h"
#include "app/notes/documents/note_tabs.h"
#include "app/notes/note_ops/new_files.h"
#include "app/notes/note_ops/periodic_notes.h"
#include "app/plugins/plugin_templates.h"
#include "app/process/record/app.h"
#include "core/daily/daily_note.h"
#include "core/markdown/properties.h"
#include "editor/input/editor_commands.h"
#include "fs/vault_path.h"
#include "core/markdown/unicode_text.h"

namespace tavrik {
namespace {

std::string first_answer(const TemplateQuestion& question) {
    if (question.kind == TemplateQuestion::Kind::Prompt) return question.default_text;
    return question.values.empty() ? std::string() : question.values.front();
}

// The automatic properties before a text that has no front matter, and "template" set to a
// link to the template; the caret shift those changes make, in characters.
std::pair<std::string, std::size_t> new_note_text(const App& app, std::string text, const std::string& template_name) {
    std::size_t shift = 0;
    if (!text.starts_with("---")) {
        const std::string block = auto_properties_block(app);
        shift = mdtext::count_chars(block);
        text = block + text;
    }
    const FrontMatter front = parse_properties(text);
    if (front.unclosed) return {std::move(text), shift};
    std::vector<Property> properties = front.properties;
    set_property(properties, "template", PropertyValue::text("[[" + template_name + "]]"));
    const std::string old_block = text.substr(front.span.start, front.span.end - front.span.start);
    std::string block = format_properties(properties);
    shift = shift + mdtext::count_chars(block) - mdtext::count_chars(old_block);
    text = text.substr(0, front.span.start) + block + text.substr(front.span.end);
    return {std::move(text), shift};
}

void put_in_place(App& app, TemplateJob job, double now) {
    const FilledTemplate filled = fill_template(job.parts, job.context, job.answers, job.call_answers);
    if (const auto* open = std::get_if<template_target::OpenTab>(&job.target)) {
        const auto index = note_index_of_tab(app, open->tab);
        if (!index) return;
        replace_selection(app.notes[*index].editor, filled.text, filled.caret);
        app.focus_editor_request = true;
        return;
    }
    const auto& target = std::get<template_target::NewNote>(job.target);
    auto [text, shift] = new_note_text(app, filled.text, job.template_name);
    const auto made = target.periodic.empty()
                          ? create_and_open(app, target.path, text, target.name_from_title, now)
                          : make_periodic_note(app, target.periodic, target.path, text, now);
    if (!made || !filled.caret) return;
    const auto index = note_index_of_path(app, *made);
    if (!index) return;
    Document& doc = app.notes[*index].editor.doc;
    const std::size_t length = doc.rope().len_chars().value;
    doc.set_selection(Selection::caret(CharIdx(std::min(shift + *filled.caret, length))));
}

}  // namespace

void start_template(App& app, const std::filesystem::path& template_path, TemplateTarget target,
                    std::optional<CivilDate> date, double now) {
    FsResult<std::string> read = read_text_anywhere(app, template_path);
    if (!read) {
        set_status(app, "Couldn't read the template: " + read.error(), now);
        return;
    }
    const std::string text = strip_template_for(*read);
    std::vector<TemplatePart> parts = parse_template(text);
    std::vector<TemplateQuestion> questions = template_questions(parts);
    if (!questions.empty() && app.pending_dialog) {
        set_status_str(app, "Answer the dialog that's open first", now);
        return;
    }
    std::filesystem::path target_path;
    TemplateContext context;
    if (const auto* open = std::get_if<template_target::OpenTab>(&target)) {
        const auto index = note_index_of_tab(app, open->tab);
        if (!index) return;
        target_path = app.notes[*index].path;
        context.selection = app.notes[*index].editor.doc.selected_text_fixed();
    } else {
        target_path = std::get<template_target::NewNote>(target).path;
    }
    if (app.vault_path)
        if (auto inside = vault_path_of(*app.vault_path, target_path)) context.path = *inside;
    const auto slash = context.path.rfind('/');
    if (slash != std::string::npos) context.folder = context.path.substr(0, slash);
    context.title = file_stem_text(target_path);
    if (text.find("clipboard") != std::string::npos) context.clipboard = app.clipboard->text().value_or("");
    context.date = date.value_or(local_today());

    TemplateJob job;
    job.serial = ++app.template_serial;
    const TemplateNote note{context.title, context.path, context.folder};
    for (const TemplatePluginCall& call : template_plugin_calls(parts)) {
        const std::uint64_t serial = ++app.template_serial;
        job.call_answers.push_back(std::nullopt);
        std::optional<std::string> asked = send_template_call(app, call, serial, note);
        if (asked)
            job.calls.emplace_back(std::pair{serial, std::move(*asked)});
        else
            job.calls.emplace_back(std::nullopt);
    }
    job.parts = std::move(parts);
    job.template_name = file_stem_text(template_path);
    job.context = std::move(context);
    job.target = std::move(target);
    job.deadline = now + kTemplateWait;
    job.answered = questions.empty();
    if (!questions.empty()) {
        dialog_kind::TemplateAsk ask;
        ask.template_name = job.template_name;
        ask.serial = job.serial;
        for (const TemplateQuestion& q : questions) ask.answers.push_back(first_answer(q));
        ask.questions = std::move(questions);
        app.pending_dialog = std::move(ask);
    }
    app.template_jobs.push_back(std::move(job));
    apply_template(app, now);
}

void apply_template(App& app, double now) {
    for (std::size_t i = 0; i < app.template_jobs.size();) {
        const TemplateJob& waiting = app.template_jobs[i];
        const bool asked = std::any_of(waiting.calls.begin(), waiting.calls.end(), [](const auto& c) { return c.has_value(); });
        if (!waiting.answered || (asked && now < waiting.deadline)) {
            ++i;
            continue;
        }
        TemplateJob job = std::move(app.template_jobs[i]);
        app.template_jobs.erase(app.template_jobs.begin() + static_cast<std::ptrdiff_t>(i));
        put_in_place(app, std::move(job), now);
    }
}

void take_template_answer(App& app, std::string_view plugin, std::uint64_t serial, std::optional<std::string> answer,
                          double now) {
    for (TemplateJob& job : app.template_jobs) {
        for (std::size_t i = 0; i < job.calls.size(); ++i) {
            if (!job.calls[i] || job.calls[i]->first != serial || job.calls[i]->second != plugin) continue;
            job.calls[i].reset();
            if (i < job.call_answers.size()) job.call_answers[i] = std::move(answer);
            apply_template(app, now);
            return;
        }
    }
    apply_template(app, now);
}

void answer_template_ask(App& app, bool fill, double now) {
    if (!app.pending_dialog) return;
    auto* ask = std::get_if<dialog_kind::TemplateAsk>(&*app.pending_dialog);
    if (!ask) return;
    const std::uint64_t serial = ask->serial;
    std::vector<std::string> answers = std::move(ask->answers);
    app.pending_dialog.reset();
    if (!fill) {
        std::erase_if(app.template_jobs, [&](const TemplateJob& job) { return job.serial == serial; });
        return;
    }
    for (TemplateJob& job : app.template_jobs) {
        if (job.serial != serial) continue;
        job.answers = std::move(answers);
        job.answered = true;
        break;
    }
    apply_template(app, now);
}

}  // namespace tavrik
