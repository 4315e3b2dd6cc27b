#include "app/frame/plugin_bridge/file_pickers.h"

#include <string>

#include "app/plugins/plugin_table.h"
#include "app/process/file_dialogs.h"
#include "app/process/jobs/named_thread.h"
#include "app/process/record/app.h"
#include "app/process/record/note_targets.h"
#include "fs/atomic_write.h"
#include "script/runtime/script_thread.h"

namespace tavrik {
namespace {

namespace answer = script::answer;

FileDialogRequest dialog_request(const std::string& title, const std::vector<std::string>& extensions) {
    FileDialogRequest request;
    request.title = title;
    if (!extensions.empty()) request.filter = FileFilter{"Files", extensions};
    return request;
}

script::AskAnswer path_answer(const std::filesystem::path& path) {
    return answer::Data{PlainData(path.string())};
}

}  // namespace

script::AskAnswer pick_files_answer(Dialogs& dialogs, const script::ask::PickFiles& ask) {
    const FileDialogRequest request = dialog_request(ask.title, ask.filters);
    if (ask.folder) {
        std::optional<std::filesystem::path> folder = dialogs.pick_folder(request);
        return folder ? path_answer(*folder) : script::AskAnswer(answer::Done{});
    }
    std::vector<std::filesystem::path> files = dialogs.open_files(request);
    return files.empty() ? script::AskAnswer(answer::Done{}) : path_answer(files.front());
}

script::AskAnswer save_file_answer(Dialogs& dialogs, const script::ask::SaveFile& ask) {
    FileDialogRequest request = dialog_request(ask.title, ask.filters);
    request.file_name = ask.name;
    std::optional<std::filesystem::path> chosen = dialogs.save_file(request);
    if (!chosen) return answer::Done{};
    if (FsResult<void> written = atomic_write(*chosen, ask.data); !written)
        return answer::Failed{"couldn't save " + chosen->string() + ": " + written.error()};
    return answer::Data{PlainData(chosen->filename().string())};
}

std::optional<std::string> picker_activity(const script::AppAsk& question) {
    if (const auto* pick = std::get_if<script::ask::PickFiles>(&question))
        return std::string("Asked you to pick a ") + (pick->folder ? "folder" : "file") + " for it";
    if (const auto* save = std::get_if<script::ask::SaveFile>(&question))
        return "Asked where to save " + save->name + " (" + std::to_string(save->data.size()) + " bytes)";
    return std::nullopt;
}

bool start_picker_ask(App& app, std::string_view plugin, const script::AppAsk& question, std::uint64_t serial) {
    const auto* pick = std::get_if<script::ask::PickFiles>(&question);
    const auto* save = std::get_if<script::ask::SaveFile>(&question);
    if (!pick && !save) return false;
    PluginTable& table = plugin_table(app);
    auto running = table.running_scripts.find(plugin);
    if (running == table.running_scripts.end()) return true;
    if (!app.dialogs) app.dialogs = system_dialogs();
    Sender<script::SerialAnswer> answers = script::answer_sender(running->second.handle);
    if (!app.dialogs->can_show()) {
        // The app's own picker answers, on this thread, when the user has chosen.
        const auto answer_with = [answers, serial](auto ask) {
            return [answers, serial, ask](App&, std::vector<std::filesystem::path> chosen, double) {
                ScriptedDialogs picked;
                picked.answer(std::move(chosen));
                if constexpr (std::is_same_v<decltype(ask), script::ask::PickFiles>)
                    script::answer_ask_via(answers, serial, pick_files_answer(picked, ask));
                else
                    script::answer_ask_via(answers, serial, save_file_answer(picked, ask));
            };
        };
        if (pick) {
            const FileDialogRequest request = dialog_request(pick->title, pick->filters);
            choose_paths(app, pick->folder ? DialogKind::Folder : DialogKind::Open, request, answer_with(*pick), 0.0);
        } else {
            FileDialogRequest request = dialog_request(save->title, save->filters);
            request.file_name = save->name;
            choose_paths(app, DialogKind::Save, std::move(request), answer_with(*save), 0.0);
        }
        return true;
    }
    std::function<void()> body;
    if (pick) {
        body = [dialogs = app.dialogs, answers, serial, ask = *pick] {
            script::answer_ask_via(answers, serial, pick_files_answer(*dialogs, ask));
        };
    } else {
        body = [dialogs = app.dialogs, answers, serial, ask = *save] {
            script::answer_ask_via(answers, serial, save_file_answer(*dialogs, ask));
        };
    }
    if (!start_named_thread("plugin picker", std::move(body))) {
        script::answer_ask_via(answers, serial, answer::Failed{"no dialog could be shown"});
        return true;
    }
    plugin_log(app, plugin, 2, *picker_activity(question));
    return true;
}

}  // namespace tavrik
