#pragma once
// Putting a template into a note: a template becomes a job that waits for the answers to its
// questions, then is filled in and put into a new note or at the caret of an open one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/process/jobs/template_job.h"
#include "core/dates/civil_date.h"

namespace tavrik {

struct App;

// Reads and parses the template and starts its job; a template with questions asks them in a
// dialog first ("Answer the dialog that's open first" while another is pending). The
// clipboard is read on this thread: the window's clipboard belongs to it.
void start_template(App& app, const std::filesystem::path& template_path, TemplateTarget target,
                    std::optional<CivilDate> date, double now);

// Finishes every job that is ready, in start order.
void apply_template(App& app, double now);

// A plugin's answer to the template call numbered `serial`: the waiting call it answers takes
// it, then ready jobs are finished. An answer nothing waits for is dropped.
void take_template_answer(App& app, std::string_view plugin, std::uint64_t serial, std::optional<std::string> answer,
                          double now);

// The question dialog's answer: filled in (its answers go to the job) or cancelled (the job
// goes, so no note is made and none is changed).
void answer_template_ask(App& app, bool fill, double now);

}  // namespace tavrik
