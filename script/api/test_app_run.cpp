#include "script/api/test_app_run.h"

#include <array>
#include <thread>

#include "core/secrets/secret_store.h"
#include "plugin/installed_plugins.h"
#include "script/api/data_format_modules.h"
#include "core/value/plain_json.h"
#include "script/services/data_formats.h"
#include "script/api/install_api.h"
#include "script/runtime/script_host.h"
#include "script/runtime/store_transaction.h"
#include "shared/channel.h"

namespace tavrik::script::api {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::array<const char*, 40> kAskNames{
    "ReadNote",      "ListNotes",     "SearchNotes",  "TaggedNotes",     "NotesHaving",  "NoteProperties",
    "WriteNote",     "CreateNote",    "RenameNote",   "DeleteNote",      "OpenNote",     "OpenNoteAs",
    "PropertyTypes", "FolderNote",    "SetHidden",    "ListHidden",      "IsHidden",     "PickFiles",
    "SaveFile",      "SetSelection",  "EditorPath",   "EditorText",      "EditorSelection", "EditorInsert",
    "EditorReplace", "InsertSnippet", "PasteClipboard", "ReadBoard",     "CurrentBoard", "ZoneEntries",
    "OpenBoard",     "WriteBoard",    "ChangeBoard",  "ReadDrawing",     "CurrentDrawing", "OpenDrawing",
    "PickDrawing",   "WriteDrawing",  "ChangeDrawing", "IsSealed",
};

constexpr std::array<const char*, 50> kRequestNames{
    "Ask",          "OpenPlace",       "ClosePlace",     "RunPlaceEntry", "Subscribe",      "Unsubscribe",
    "Log",          "Error",           "Stopped",        "ShowView",      "DrawsBlocks",    "TakeKeys",
    "RefreshBlocks", "RefreshViews",   "SetBadge",       "Suggest",       "NamesLinks",     "LinkTitle",
    "SetSectionItems", "SetSectionDrop", "SetStatusItem", "SetToolButton", "PostNotice",    "RunCommand",
    "AddCommand",   "RemoveCommand",   "AddSurface",     "RemoveSurface", "OpenTab",        "ShowPanel",
    "SetIcon",      "DrawIcon",        "MathMacro",      "OpenSignIn",    "CopyText",       "OpenLink",
    "OpenFile",     "ShowFile",        "ShareEmit",      "PutEntry",      "RemoveEntry",    "AddCardKind",
    "RemoveCardKind", "OpenDialog",    "CloseDialog",    "TemplateFunction", "TemplateAnswer",
    "AddBoardCardKind", "RemoveBoardCardKind", "PlaySound",
};

json data_json(const PlainData& data) {
    Result<std::string> text = data_json_text(data);
    return text ? json::parse(*text) : json(nullptr);
}

// A path inside the data folder as "data/...", so recorded lines don't name a temporary folder.
std::string shown_path(const fs::path& path, const fs::path& data_folder) {
    fs::path relative = path.lexically_relative(data_folder);
    if (!relative.empty() && *relative.begin() != "..") return "data/" + relative.generic_string();
    return path.generic_string();
}

AskAnswer answer_from(const json& entry) {
    if (entry.is_string() && entry == "done") return answer::Done{};
    if (entry.is_object() && entry.contains("error") && entry["error"].is_string())
        return answer::Failed{entry["error"].get<std::string>()};
    if (entry.is_object() && entry.contains("data")) {
        std::optional<PlainData> data = json_to_data(entry["data"]);
        if (data) return answer::Data{std::move(*data)};
        return answer::Done{};
    }
    return answer::Failed{"the test app's answer is \"done\", {\"data\": ...} or {\"error\": ...}"};
}

Result<PluginManifest> manifest_for(const TestAppOptions& options) {
    if (options.plugin_folder) {
        LoadedPluginOrProblems loaded = load_installed_plugin(*options.plugin_folder);
        if (auto* read = std::get_if<PluginWithProblems>(&loaded)) return read->manifest;
        std::string problems;
        for (const std::string& p : std::get<std::vector<std::string>>(loaded)) problems += p + "\n";
        return make_error(problems);
    }
    PluginManifest manifest;
    manifest.id = "test.script";
    return manifest;
}

// What a vault or editor question carries, under its fields' names.
void add_ask_fields(json& line, const AppAsk& question) {
    std::visit(
        [&](const auto& q) {
            using Q = std::decay_t<decltype(q)>;
            if constexpr (std::is_same_v<Q, ask::ReadNote> || std::is_same_v<Q, ask::DeleteNote> || std::is_same_v<Q, ask::NoteProperties> ||
                          std::is_same_v<Q, ask::ShowNote> || std::is_same_v<Q, ask::IsHidden> ||
                          std::is_same_v<Q, ask::ReadBoard> || std::is_same_v<Q, ask::ShowBoard> ||
                          std::is_same_v<Q, ask::ReadDrawing> || std::is_same_v<Q, ask::ShowDrawing>) {
                line["path"] = q.path;
            } else if constexpr (std::is_same_v<Q, ask::PlaceEntries>) {
                line["place"] = q.place;
            } else if constexpr (std::is_same_v<Q, ask::ListNotes> || std::is_same_v<Q, ask::FolderNote>) {
                line["folder"] = q.folder;
            } else if constexpr (std::is_same_v<Q, ask::SearchNotes>) {
                line["query"] = q.query;
                line["limit"] = q.limit;
            } else if constexpr (std::is_same_v<Q, ask::TaggedNotes>) {
                line["tag"] = q.tag;
            } else if constexpr (std::is_same_v<Q, ask::NotesWithProperty>) {
                line["key"] = q.key;
                line["value"] = q.value ? data_json(*q.value) : json(nullptr);
            } else if constexpr (std::is_same_v<Q, ask::WriteNote> || std::is_same_v<Q, ask::CreateNote>) {
                line["path"] = q.path;
                line["text"] = q.text;
            } else if constexpr (std::is_same_v<Q, ask::RenameNote>) {
                line["path"] = q.path;
                line["name"] = q.new_path;
            } else if constexpr (std::is_same_v<Q, ask::ShowNoteAs>) {
                line["path"] = q.path;
                line["read_only"] = q.read_only;
                line["code"] = q.as_code;
                line["language"] = q.language ? json(*q.language) : json(nullptr);
            } else if constexpr (std::is_same_v<Q, ask::PropertyTypes>) {
                line["path"] = q.text;
            } else if constexpr (std::is_same_v<Q, ask::SetHidden>) {
                line["path"] = q.path;
                line["hide"] = q.hide;
            } else if constexpr (std::is_same_v<Q, ask::SetSelection>) {
                line["anchor"] = q.start;
                line["head"] = q.end;
            } else if constexpr (std::is_same_v<Q, ask::EditorInsert>) {
                line["text"] = q.text;
            } else if constexpr (std::is_same_v<Q, ask::EditorReplace>) {
                line["text"] = q.text;
                line["start"] = q.start;
                line["end"] = q.end;
            } else if constexpr (std::is_same_v<Q, ask::EditorSnippet>) {
                line["snippet"] = q.snippet;
            } else if constexpr (std::is_same_v<Q, ask::WriteBoard>) {
                line["path"] = q.path;
                line["board"] = q.board;
            } else if constexpr (std::is_same_v<Q, ask::WriteDrawing>) {
                line["path"] = q.path;
                line["drawing"] = q.drawing;
            } else if constexpr (std::is_same_v<Q, ask::PickFiles>) {
                line["folder"] = q.folder;
                line["title"] = q.title;
                line["filters"] = q.filters;
            } else if constexpr (std::is_same_v<Q, ask::SaveFile>) {
                line["data"] = q.data;
                line["title"] = q.title;
                line["name"] = q.name;
                line["filters"] = q.filters;
            } else if constexpr (std::is_same_v<Q, ask::PickDrawing>) {
                line["path"] = q.path;
                line["ids"] = q.ids;
            } else if constexpr (std::is_same_v<Q, ask::ChangeBoard> || std::is_same_v<Q, ask::ChangeDrawing>) {
                line["path"] = q.path;
                std::visit(
                    [&](const auto& c) {
                        using C = std::decay_t<decltype(c)>;
                        if constexpr (std::is_same_v<C, board_change::AddCard>) line["add"] = c.card;
                        else if constexpr (std::is_same_v<C, drawing_change::AddElements>) line["add"] = c.elements;
                        else if constexpr (std::is_same_v<C, board_change::Connect>) line["connect"] = c.arrow;
                        else if constexpr (std::is_same_v<C, board_change::RemoveItems> || std::is_same_v<C, drawing_change::RemoveElements>)
                            line["remove"] = c.ids;
                        else line["update"] = {c.id, c.changes};
                    },
                    q.change);
            }
        },
        question);
}

}  // namespace

std::string ask_kind_name(const AppAsk& question) { return kAskNames[question.index()]; }

json request_json(const HostRequest& request, const fs::path& data_folder) {
    json line = {{"kind", kRequestNames[request.index()]}};
    std::visit(
        [&](const auto& r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, req::Ask>) {
                line["ask"] = ask_kind_name(r.question);
                line["serial"] = r.serial;
                add_ask_fields(line, r.question);
            } else if constexpr (std::is_same_v<R, req::Subscribe> || std::is_same_v<R, req::Unsubscribe>) {
                line["event"] = r.event;
            } else if constexpr (std::is_same_v<R, req::LogLine>) {
                line["text"] = r.text;
                line["level"] = static_cast<int>(r.level);
            } else if constexpr (std::is_same_v<R, req::ErrorLine>) {
                line["text"] = r.text;
            } else if constexpr (std::is_same_v<R, req::Stopped>) {
                line["reason"] = r.reason;
            } else if constexpr (std::is_same_v<R, req::AddBlockLanguage> || std::is_same_v<R, req::RefreshBlocks>) {
                line["language"] = r.language;
            } else if constexpr (std::is_same_v<R, req::FieldSuggestions>) {
                line["key"] = r.key;
                line["target"] = r.target;
                line["text"] = r.text;
                line["items"] = data_json(r.items);
            } else if constexpr (std::is_same_v<R, req::SetMathMacro>) {
                line["name"] = r.name;
                line["body"] = r.body ? json(*r.body) : json(nullptr);
            } else if constexpr (std::is_same_v<R, req::CopyText>) {
                line["text"] = r.text;
            } else if constexpr (std::is_same_v<R, req::OpenFile> || std::is_same_v<R, req::ShowFile>) {
                line["path"] = shown_path(r.path, data_folder);
            } else if constexpr (std::is_same_v<R, req::OpenPlace>) {
                line["name"] = r.name;
                line["title"] = r.title;
            } else if constexpr (std::is_same_v<R, req::ClosePlace>) {
                line["name"] = r.name;
            } else if constexpr (std::is_same_v<R, req::RunPlaceEntry>) {
                line["place"] = r.place;
                line["plugin"] = r.plugin;
                line["key"] = r.key;
            } else if constexpr (std::is_same_v<R, req::PutEntry>) {
                line["place"] = r.place;
                line["key"] = r.key;
                line["title"] = r.title;
                line["icon"] = r.icon ? json(*r.icon) : json(nullptr);
                line["icon_color"] = r.icon_color ? json(*r.icon_color) : json(nullptr);
                line["card"] = r.card ? data_json(*r.card) : json(nullptr);
                line["card_at"] = r.card_side;
            } else if constexpr (std::is_same_v<R, req::RemoveEntry>) {
                line["place"] = r.place;
                line["key"] = r.key;
            } else if constexpr (std::is_same_v<R, req::SetSectionItems>) {
                line["key"] = r.key;
                line["items"] = data_json(r.items);
            } else if constexpr (std::is_same_v<R, req::SetSectionDrop>) {
                line["key"] = r.key;
                line["takes"] = r.takes;
            } else if constexpr (std::is_same_v<R, req::AddBoardCardKind>) {
                line["name"] = r.key;
                line["title"] = r.title;
                line["icon"] = r.icon ? json(*r.icon) : json(nullptr);
                line["width"] = r.width;
                line["height"] = r.height;
                line["data"] = data_json(r.data);
            } else if constexpr (std::is_same_v<R, req::RemoveBoardCardKind>) {
                line["name"] = r.key;
            } else if constexpr (std::is_same_v<R, req::AddCardKind>) {
                line["key"] = r.key;
                line["places"] = r.shows_on;
            } else if constexpr (std::is_same_v<R, req::RemoveCardKind>) {
                line["key"] = r.key;
            } else if constexpr (std::is_same_v<R, req::PlaySound>) {
                line["command"] = r.command;
                line["sound"] = r.sound;
                line["volume"] = r.volume;
                line["loop"] = r.loop;
                const std::string* bytes = r.details.as_map() && r.details.as_map()->contains("bytes")
                                               ? r.details.as_map()->at("bytes").as_text()
                                               : nullptr;
                if (bytes) line["bytes"] = bytes->size();
                else line["details"] = data_json(r.details);
            } else if constexpr (std::is_same_v<R, req::OpenDialog>) {
                line["dialog"] = r.dialog;
                line["spec"] = data_json(r.description);
            } else if constexpr (std::is_same_v<R, req::CloseDialog>) {
                line["dialog"] = r.dialog;
            } else if constexpr (std::is_same_v<R, req::SetStatusItem>) {
                line["key"] = r.key;
                line["item"] = r.item ? data_json(*r.item) : json(nullptr);
            } else if constexpr (std::is_same_v<R, req::SetToolButton>) {
                line["key"] = r.key;
                line["button"] = r.button ? data_json(*r.button) : json(nullptr);
            } else if constexpr (std::is_same_v<R, req::AddCommand>) {
                line["key"] = r.key;
                line["title"] = r.title;
                auto optional = [](const std::optional<std::string>& t) { return t ? json(*t) : json(nullptr); };
                line["shortcut"] = optional(r.shortcut);
                line["category"] = optional(r.category);
                line["icon"] = optional(r.icon);
                line["keywords"] = r.keywords;
                line["slash"] = optional(r.slash);
                line["snippet"] = optional(r.snippet);
                line["block"] = r.block;
            } else if constexpr (std::is_same_v<R, req::RunCommand>) {
                line["id"] = r.command;
            } else if constexpr (std::is_same_v<R, req::RemoveCommand>) {
                line["key"] = r.key;
            } else if constexpr (std::is_same_v<R, req::AddSurface>) {
                line["key"] = r.key;
                line["title"] = r.title;
                line["icon"] = r.icon ? json(*r.icon) : json(nullptr);
                line["wide"] = r.wide;
                line["surface"] = static_cast<int>(r.surface);
            } else if constexpr (std::is_same_v<R, req::RemoveSurface>) {
                line["key"] = r.key;
                line["surface"] = static_cast<int>(r.surface);
            } else if constexpr (std::is_same_v<R, req::OpenTab> || std::is_same_v<R, req::ShowPanel> ||
                                 std::is_same_v<R, req::RefreshView>) {
                line["key"] = r.key;
            } else if constexpr (std::is_same_v<R, req::SetBadge>) {
                line["key"] = r.key;
                line["count"] = r.has_count ? json(r.count) : json(nullptr);
            } else if constexpr (std::is_same_v<R, req::OpenLink>) {
                line["address"] = r.url;
            } else if constexpr (std::is_same_v<R, req::LinkTitle>) {
                line["title"] = r.title ? json(*r.title) : json(nullptr);
                line["id"] = r.serial;
            } else if constexpr (std::is_same_v<R, req::TakeKeys>) {
                line["take"] = r.on;
            } else if constexpr (std::is_same_v<R, req::AddTemplateFunction>) {
                line["name"] = r.name;
            } else if constexpr (std::is_same_v<R, req::TemplateAnswer>) {
                line["answer"] = r.answer ? json(*r.answer) : json(nullptr);
                line["id"] = r.serial;
            } else if constexpr (std::is_same_v<R, req::PostNotice>) {
                line["text"] = r.text;
                line["notice"] = static_cast<int>(r.kind);
            } else if constexpr (std::is_same_v<R, req::SetIcon>) {
                line["name"] = r.name;
                line["bytes"] = r.picture.size();
                line["svg"] = r.svg;
            } else if constexpr (std::is_same_v<R, req::DrawIcon>) {
                line["name"] = r.name;
                line["drawing"] = data_json(r.drawing);
            } else if constexpr (std::is_same_v<R, req::ShareEmit>) {
                line["name"] = r.name;
                line["value"] = data_json(r.value);
            }
        },
        request);
    return line;
}

TestAppOutcome run_with_test_app(const fs::path& file, const TestAppOptions& options) {
    auto [request_tx, request_rx] = make_channel<HostRequest>();
    auto [answer_tx, answer_rx] = make_channel<SerialAnswer>();
    auto [inbox_tx, inbox_rx] = make_channel<ScriptMessage>();

    TestAppOutcome outcome;
    Result<PluginManifest> manifest = manifest_for(options);
    if (!manifest) {
        outcome.run.status = RunOutcome::Status::Diagnostic;
        outcome.run.text = manifest.error();
        return outcome;
    }
    ScriptStart start;
    start.manifest = std::move(*manifest);
    start.grant.permissions = options.grant;
    start.data_folder = options.data_folder;
    start.secrets = std::make_shared<MemorySecretStore>();
    if (options.clock) {
        std::uint64_t fixed = *options.clock;
        start.services.unix_clock = [fixed] { return fixed; };
    }

    const PermissionSet grant = options.grant;
    std::thread app([&, rx = std::move(request_rx), tx = std::move(answer_tx)]() mutable {
        for (;;) {
            Received<HostRequest> got = rx.recv();
            if (!got.has_value()) return;
            // Whatever a text holds, the line is written (bytes that aren't UTF-8 replaced).
            std::string line =
                request_json(*got.value, options.data_folder).dump(-1, ' ', false, json::error_handler_t::replace);
            outcome.request_bytes += line.size();
            outcome.requests.push_back(std::move(line));
            auto* ask = std::get_if<req::Ask>(&*got.value);
            if (!ask) continue;
            const std::string kind = ask_kind_name(ask->question);
            Permission needs = ask_permission(ask->question);
            if (!grant.contains(needs)) {
                tx.send({ask->serial, answer::Failed{"it doesn't hold the " + std::string(permission_name(needs)) +
                                                     " permission"}});
            } else if (options.answers.contains(kind)) {
                tx.send({ask->serial, answer_from(options.answers[kind])});
            } else {
                tx.send({ask->serial, answer::Failed{"the test app has no answer to " + kind}});
            }
        }
    });

    Result<Store> store = load_store(store_file_in(start.data_folder));
    install_host(build_host(start, store ? std::move(*store) : Store{}, std::move(request_tx), std::move(answer_rx),
                            std::move(inbox_tx), [] {}, std::make_shared<SharedStatus>()));
    RunOptions run = options.run;
    run.install = [&](Context& context) {
        Result<std::vector<Module>> modules = install_api(grant, api_installers());
        if (!modules) return;
        for (Module& m : *modules) (void)context.install(std::move(m));
    };
    run.before_values_go = [] { uninstall_host(); };
    outcome.run = run_script_file(file, run);
    if (host_installed()) uninstall_host();
    app.join();
    return outcome;
}

std::string describe_api(const PermissionSet& permissions) {
    Result<std::vector<Module>> modules = install_api(permissions, api_installers());
    if (!modules) return "error: " + modules.error() + "\n";
    std::string out;
    for (const Module& m : *modules) {
        std::string path;
        for (const std::string& part : m.path()) path += (path.empty() ? "" : "::") + part;
        out += "module " + path + "\n";
        for (const Module::Entry& e : m.entries) {
            if (e.function >= 0) {
                const NativeFunction& f = m.natives[static_cast<std::size_t>(e.function)];
                out += "  fn " + e.name + "/" + (f.arity < 0 ? std::string("any") : std::to_string(f.arity)) + "\n";
                continue;
            }
            if (e.type < 0) continue;
            const HostType& t = m.types[static_cast<std::size_t>(e.type)];
            out += "  type " + e.name;
            if (t.shape == TypeShape::Enum) out += " (" + std::to_string(t.variants.size()) + " variants)";
            out += "\n";
            std::vector<std::pair<std::int32_t, std::string>> methods;
            for (const auto& [name, index] : t.methods) methods.emplace_back(index, name);
            std::sort(methods.begin(), methods.end());
            for (const auto& [index, name] : methods) {
                const NativeFunction& f = m.natives[static_cast<std::size_t>(index)];
                std::string args;
                for (const std::string& a : f.arg_names) args += (args.empty() ? "" : ", ") + a;
                out += "    " + name + "(" + args + ")\n";
                for (const std::string& line : f.docs) out += "      ///" + line + "\n";
            }
        }
    }
    return out;
}

}  // namespace tavrik::script::api
