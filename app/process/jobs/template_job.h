#pragma once
// A template on its way into a note: where it goes and what it waits for.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/process/tabs/tab_groups.h"
#include "core/templates/template_fill.h"
#include "core/templates/template_parse.h"

namespace tavrik {

namespace template_target {
// A note that does not exist yet; its tab takes the name from its title when the flag is set.
struct NewNote {
    std::filesystem::path path;
    bool name_from_title = false;
    // A periodic note's kind word ("daily", ...): its path is its name, kept even when taken.
    std::string periodic;
};
// The caret of an open note tab.
struct OpenTab {
    TabId tab = 0;
};
}  // namespace template_target

using TemplateTarget = std::variant<template_target::NewNote, template_target::OpenTab>;

struct TemplateJob {
    std::vector<TemplatePart> parts;
    std::string template_name;
    TemplateContext context;  // title, folder, path, selection, clipboard and date
    std::vector<std::string> answers;
    std::vector<std::optional<std::string>> call_answers;  // one per plugin call
    // Per plugin call, the serial and plugin it waits on; none once answered or never asked.
    std::vector<std::optional<std::pair<std::uint64_t, std::string>>> calls;
    TemplateTarget target;
    std::uint64_t serial = 0;
    double deadline = 0.0;
    bool answered = false;
};

// How long a job waits for what it asked of others.
inline constexpr double kTemplateWait = 4.0;

}  // namespace tavrik
