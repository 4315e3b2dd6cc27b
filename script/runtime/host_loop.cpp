#include "script/runtime/host_loop.h"

#include <charconv>
#include <chrono>
#include <functional>

#include "script/module_loader.h"
#include "script/names.h"
#include "script/object_types.h"
#include "script/plain_data.h"
#include "script/runtime/event_value.h"
#include "script/runtime/host_requests.h"
#include "script/runtime/script_host.h"
#include "shared/overloaded.h"

namespace tavrik::script {

PlainData empty_view() {
    return PlainData(ValueMap{{"kind", PlainData("empty")},
                              {"icon", PlainData("plugin")},
                              {"title", PlainData("Nothing here yet")},
                              {"body", PlainData("Its script hasn't said what this shows.")}});
}

PlainData error_view(std::string_view failure) {
    return PlainData(ValueMap{{"kind", PlainData("error")},
                              {"text", PlainData("This couldn't be shown: " + std::string(failure))}});
}

ViewKey parse_view_key(std::string_view key) {
    ViewKey plain{ViewKey::Surface::View, std::string(key), 0, {}};
    if (key.starts_with("dialog/")) return {ViewKey::Surface::Dialog, std::string(key), 0, {}};
    if (key.starts_with("wizard/")) {
        std::size_t slash = key.rfind('/');
        if (slash <= 6) return plain;
        std::string_view page = key.substr(slash + 1);
        if (!page.empty() && page.front() == '+') page.remove_prefix(1);
        std::int64_t number = 0;
        auto [end, ec] = std::from_chars(page.data(), page.data() + page.size(), number);
        if (page.empty() || ec != std::errc() || end != page.data() + page.size()) return plain;
        return {ViewKey::Surface::Wizard, std::string(key.substr(0, slash)), number, {}};
    }
    if (key.starts_with("board/")) {
        std::size_t slash = key.find('/', 6);
        if (slash == std::string_view::npos) return plain;
        return {ViewKey::Surface::BoardCard, std::string(key.substr(0, slash)), 0, std::string(key.substr(slash + 1))};
    }
    return plain;
}

std::string vault_path_text(const std::filesystem::path& path, const std::optional<std::filesystem::path>& root) {
    return relative_path_text(path, root);
}

namespace {

using ArgValues = std::vector<Value>;
using ArgsFn = std::function<Result<ArgValues>(Vm&)>;
using UseFn = std::function<Result<void>(Vm&, const Value&)>;

Error vm_failure(const Vm& vm) { return make_error(describe_vm_error(vm.last_error())); }

Result<Value> text(Vm& vm, std::string_view s) {
    Value v;
    if (!vm.make_string(s, v)) return vm_failure(vm);
    return v;
}

Result<Value> some(Vm& vm, Value inner) {
    Value v;
    if (!vm.make_box(Kind::Option, true, std::move(inner), v)) return vm_failure(vm);
    return v;
}

Result<Value> optional_text(Vm& vm, const std::optional<std::string>& s) {
    if (!s) return Value::none();
    Result<Value> t = text(vm, *s);
    if (!t) return t;
    return some(vm, std::move(*t));
}

// Collects argument results; the first failure wins.
struct ArgList {
    ArgValues values;
    std::optional<std::string> failure;
    ArgList& add(Result<Value> v) {
        if (failure) return *this;
        if (!v) failure = v.error();
        else values.push_back(std::move(*v));
        return *this;
    }
    Result<ArgValues> done() {
        if (failure) return make_error(*failure);
        return std::move(values);
    }
};

class Loop {
public:
    Loop(ScriptThreadParts& parts, Vm& vm)
        : parts_(parts),
          vm_(vm),
          services_(parts.start.services),
          limits_(make_script_limits(parts.start.call_budget, parts.start.draw_budget, parts.start.memory_limit,
                                     parts.start.failure_limit)),
          vault_root_(parts.start.vault_folder) {}

    void run() {
        for (;;) {
            std::optional<Instant> due = with_host([](ScriptHost& h) { return next_timer_due(h); });
            Received<ScriptMessage> got;
            if (due) {
                auto left = *due - services_.clock();
                got = parts_.inbox.recv_for(std::max(left, Instant::duration::zero()));
            } else {
                got = parts_.inbox.recv();
            }
            if (got.disconnected()) return;
            begin_turn();
            if (!got.has_value()) {
                label_ = "timers";
                run_timers();
            } else {
                ScriptMessage& message = *got.value;
                if (std::holds_alternative<msg::Stop>(message)) return;
                label_ = message_label(message);
                handle(message);
            }
            if (!finish_turn()) return;
        }
    }

private:
    // ---- calling the script ----

    std::uint64_t budget_for(bool drawing) const { return drawing ? limits_.draw_budget : limits_.call_budget; }

    Result<void> call(const Value& fn, bool drawing, const ArgsFn& args = {}, const UseFn& use = {}) {
        CallScope scope(limits_, budget_for(drawing));
        Result<ArgValues> built = args ? args(vm_) : Result<ArgValues>(ArgValues{});
        if (!built) return std::move(built).take_error();
        Result<Value> result = judge_call(vm_, vm_.call(fn, std::move(*built)));
        if (!result) return std::move(result).take_error();
        if (use) return use(vm_, *result);
        return {};
    }

    void fail(std::string text) {
        if (!failure_) failure_ = std::move(text);
    }

    std::optional<std::string> vault_path(const std::optional<std::filesystem::path>& path) const {
        if (!path) return std::nullopt;
        return vault_path_text(*path, vault_root_);
    }

    void show_view(Ticket ticket, std::string key, std::optional<std::filesystem::path> item, PlainData parts) {
        queue_request(req::ShowView{ticket, std::move(key), std::move(item), std::move(parts)});
    }

    // ---- turns ----

    void begin_turn() {
        label_.reset();
        failure_.reset();
        started_ = std::chrono::steady_clock::now();
        allocations_ = services_.allocation_count ? services_.allocation_count() : 0;
    }

    // False when the script is stopped for failing too often.
    bool finish_turn() {
        if (label_ && parts_.status) {
            double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started_).count();
            std::uint64_t allocations = services_.allocation_count ? services_.allocation_count() - allocations_ : 0;
            std::lock_guard guard(parts_.status->lock);
            if (!parts_.status->poisoned) {
                ScriptStatus& s = parts_.status->status;
                s.calls += 1;
                s.call_ms += ms;
                s.allocations += allocations;
                if (!s.slowest || ms > s.slowest->ms) s.slowest = SlowestCall{*label_, ms};
            }
        }
        if (!failure_) return true;
        queue_request(req::ErrorLine{*failure_});
        if (!failed_too_often(limits_, services_.clock())) return true;
        parts_.requests.send(req::Stopped{failed_too_often_text(limits_.failure_limit)});
        if (parts_.waker) parts_.waker();
        return false;
    }

    void run_timers() {
        Instant now = services_.clock();
        std::vector<std::uint64_t> ids = with_host([&](ScriptHost& h) { return due_timers(h, now); });
        for (std::uint64_t id : ids) {
            std::optional<Handler> handler = with_host([&](ScriptHost& h) { return fire_timer(h, id, now); });
            if (!handler) continue;
            if (auto r = call(*handler, false); !r) {
                fail("a timer: " + r.error());
                return;
            }
        }
    }

    void handle(ScriptMessage& message) {
        std::visit(Overloaded{
                       [&](msg::Event& m) { on_event(m); },
                       [&](msg::Grant& m) { with_host([&](ScriptHost& h) { replace_grant(h, std::move(m.grant)); }); },
                       [&](msg::Render& m) { on_render(m); },
                       [&](msg::Click& m) { on_click(m); },
                       [&](msg::RunCommand& m) { on_command(m); },
                       [&](msg::Preview& m) { on_preview(m); },
                       [&](msg::SocketEvent& m) { on_socket(m); },
                       [&](msg::Answer& m) { on_answer(m); },
                       [&](msg::DrawBlock& m) { on_draw_block(m); },
                       [&](msg::Change& m) { on_change(m); },
                       [&](msg::Suggest& m) { on_suggest(m); },
                       [&](msg::NameLink& m) { on_name_link(m); },
                       [&](msg::ChannelMessage& m) { on_channel(m); },
                       [&](msg::Heard& m) { on_heard(m); },
                       [&](msg::Menu& m) { on_menu(m); },
                       [&](msg::DialogAnswer& m) { on_dialog_answer(m); },
                       [&](msg::WizardAnswer& m) { on_wizard_answer(m); },
                       [&](msg::TemplateFunction& m) { on_template(m); },
                       [&](msg::Card& m) { on_card(m); },
                       [&](msg::BoardCard& m) { on_board_card(m); },
                       [&](msg::Stop&) {},
                   },
                   message);
    }

    std::optional<Handler> find(HandlerTable ScriptHost::*table, std::string_view key) {
        return with_host([&](ScriptHost& h) { return find_handler(h.*table, key); });
    }

    void on_event(msg::Event& m) {
        const ScriptEvent& event = m.event;
        const std::string name = script_event_name(event);
        if (event.kind >= kLifecycleEventKind) return on_lifecycle(event, name);
        if (event.kind == 2) vault_root_ = event.path;  // vault.opened
        std::vector<Handler> handlers = with_host([&](ScriptHost& h) { return event_handlers_for(h, name); });
        for (const Handler& handler : handlers) {
            auto r = call(handler, false, [&](Vm& vm) -> Result<ArgValues> {
                Result<Value> value = event_value(vm, event, vault_root_);
                if (!value) return std::move(value).take_error();
                return ArgValues{std::move(*value)};
            });
            if (!r) return fail(name + ": " + r.error());
        }
    }

    void on_lifecycle(const ScriptEvent& event, const std::string& name) {
        if (event.step == LifecycleStep::SettingChanged) {
            Result<Store> store = load_store(with_host([](ScriptHost& h) { return store_file_copy(h); }));
            if (!store) return fail(store.error());
            with_host([&](ScriptHost& h) { replace_store(h, std::move(*store)); });
        }
        static constexpr std::array<const char*, 6> kFunctions{"load", "updated", "ready", "setting_changed",
                                                               "held_back", "unloading"};
        std::optional<Value> fn = vm_.function(kFunctions[static_cast<std::size_t>(event.step)]);
        if (!fn) return;
        auto r = call(*fn, false, [&](Vm& vm) -> Result<ArgValues> {
            ArgList args;
            switch (event.step) {
            case LifecycleStep::Updated:
                for (std::size_t i = 0; i < 2; ++i) args.add(text(vm, i < event.texts.size() ? event.texts[i] : ""));
                break;
            case LifecycleStep::SettingChanged: args.add(text(vm, event.setting)); break;
            case LifecycleStep::HeldBack: {
                ValueList list;
                for (const std::string& t : event.texts) list.emplace_back(t);
                args.add(data_to_value(vm, PlainData(std::move(list))));
                break;
            }
            default: break;
            }
            return args.done();
        });
        if (!r) fail(name + ": " + r.error());
    }

    void on_command(const msg::RunCommand& m) {
        std::optional<Handler> handler = find(&ScriptHost::command_handlers, m.key);
        if (!handler) return;
        auto r = call(*handler, false, [&](Vm& vm) { return ArgList{}.add(text(vm, m.key)).done(); });
        if (!r) fail(m.key + ": " + r.error());
    }

    void on_preview(const msg::Preview& m) {
        std::optional<Handler> handler = find(&ScriptHost::preview_handlers, m.name);
        if (!handler) return fail("preview " + m.name + ": its script didn't say what it shows (preview::on)");
        if (auto r = call(*handler, false); !r) fail("preview " + m.name + ": " + r.error());
    }

    void on_socket(const msg::SocketEvent& m) {
        std::optional<Handler> handler = with_host([&](ScriptHost& h) { return socket_handler(h, m.connection); });
        if (handler) {
            IpcEvent kind = m.what == SocketHappening::Opened ? IpcEvent::Open
                            : m.what == SocketHappening::Data ? IpcEvent::Data
                                                              : IpcEvent::Closed;
            IpcClosed why = static_cast<IpcClosed>(std::min<std::uint8_t>(m.reason, 4));
            auto r = call(*handler, false, [&](Vm& vm) -> Result<ArgValues> {
                Value happening;
                if (!socket_happening(vm, m.connection, kind, m.bytes, why, happening)) return vm_failure(vm);
                return ArgValues{std::move(happening)};
            });
            if (!r) fail("ipc::connect: " + r.error());
        }
        if (m.what == SocketHappening::Closed) with_host([&](ScriptHost& h) { forget_socket(h, m.connection); });
    }

    void on_answer(const msg::Answer& m) {
        std::optional<Handler> handler = with_host([&](ScriptHost& h) { return take_request(h, m.serial); });
        if (!handler) return;
        auto r = call(*handler, false, [&](Vm& vm) -> Result<ArgValues> {
            if (m.result) return ArgList{}.add(data_to_value(vm, *m.result)).done();
            return ArgList{}.add(text(vm, m.result.error())).done();
        });
        if (!r) fail(r.error());
    }

    void on_name_link(const msg::NameLink& m) {
        std::optional<Handler> handler = with_host([](ScriptHost& h) { return title_handler_copy(h); });
        if (!handler) return;
        auto r = call(*handler, false, [&](Vm& vm) {
            return ArgList{}.add(Value::integer(static_cast<std::int64_t>(m.serial))).add(text(vm, m.url)).done();
        });
        if (!r) fail("links::on_title: " + r.error());
    }

    void on_channel(const msg::ChannelMessage& m) {
        std::vector<Handler> handlers = with_host([&](ScriptHost& h) {
            if (h.channel_backlog > 0) h.channel_backlog -= 1;
            return channel_handlers_for(h, m.channel);
        });
        for (const Handler& handler : handlers) {
            auto r = call(handler, false, [&](Vm& vm) { return ArgList{}.add(data_to_value(vm, m.value)).done(); });
            if (!r) return fail("channel " + m.channel + ": " + r.error());
        }
    }

    void on_heard(const msg::Heard& m) {
        std::vector<Handler> handlers = with_host([&](ScriptHost& h) { return heard_handlers_for(h, m.plugin, m.name); });
        for (const Handler& handler : handlers) {
            auto r = call(handler, false, [&](Vm& vm) { return ArgList{}.add(data_to_value(vm, m.value)).done(); });
            if (!r) return fail(m.plugin + "'s " + m.name + ": " + r.error());
        }
    }

    void on_menu(const msg::Menu& m) {
        std::optional<Handler> handler = find(&ScriptHost::menu_handlers, m.place + "/" + m.key);
        if (!handler) return;
        static constexpr std::array<std::string_view, 6> kNoArguments{"panel/", "header/", "heading/",
                                                                      "button/", "titlebar/", "zone/"};
        bool bare = std::any_of(kNoArguments.begin(), kNoArguments.end(),
                                [&](std::string_view p) { return m.place.starts_with(p); });
        if (bare) {
            if (auto r = call(*handler, false); !r) fail(m.key + ": " + r.error());
            return;
        }
        auto r = call(*handler, false, [&](Vm& vm) { return ArgList{}.add(data_to_value(vm, m.value)).done(); });
        if (!r) fail("menu " + m.key + ": " + r.error());
    }

    void on_dialog_answer(const msg::DialogAnswer& m) {
        std::optional<DialogWait> waiting = with_host([&](ScriptHost& h) { return take_dialog(h, m.dialog); });
        if (!waiting) return;
        const bool confirmed = m.answered && m.button == 0;
        Result<void> r;
        if (auto* c = std::get_if<wait::Confirm>(&*waiting)) {
            r = call(c->handler, false, [&](Vm&) { return Result<ArgValues>(ArgValues{Value::boolean(confirmed)}); });
        } else if (auto* p = std::get_if<wait::Prompt>(&*waiting)) {
            std::optional<std::string> typed = confirmed ? m.text : std::nullopt;
            r = call(p->handler, false, [&](Vm& vm) { return ArgList{}.add(optional_text(vm, typed)).done(); });
        } else if (auto* o = std::get_if<wait::Open>(&*waiting)) {
            if (!m.answered || m.button >= o->buttons.size()) return;
            std::optional<Handler> handler = with_host([&](ScriptHost& h) { return find_answer_handler(h, o->key); });
            if (!handler) return;
            const std::string& label = o->buttons[m.button];
            r = call(*handler, false, [&](Vm& vm) { return ArgList{}.add(text(vm, label)).done(); });
        }
        if (!r) fail("dialog: " + r.error());
    }

    void on_wizard_answer(const msg::WizardAnswer& m) {
        std::optional<DialogWait> waiting = with_host([&](ScriptHost& h) { return take_dialog(h, m.wizard); });
        if (!waiting) return;
        auto* w = std::get_if<wait::Wizard>(&*waiting);
        if (!w) return;
        std::optional<Handler> handler =
            with_host([&](ScriptHost& h) {
                return find_answer_handler(h, keyed_handler_key(m.done ? KeyedHandler::WizardDone : KeyedHandler::WizardClose, w->key));
            });
        if (!handler) return;
        Result<void> r = m.done ? call(*handler, false)
                                : call(*handler, false, [&](Vm&) {
                                      return Result<ArgValues>(ArgValues{Value::integer(static_cast<std::int64_t>(m.page))});
                                  });
        if (!r) fail("wizard: " + r.error());
    }

    void on_template(const msg::TemplateFunction& m) {
        const auto serial = static_cast<std::int64_t>(m.serial);
        std::optional<Handler> handler = find(&ScriptHost::template_handlers, m.name);
        if (!handler) return queue_request(req::TemplateAnswer{std::nullopt, serial});
        std::optional<std::string> answer;
        bool answered_later = false;
        auto r = call(*handler, false, [&](Vm& vm) { return ArgList{}.add(data_to_value(vm, m.argument)).done(); },
                      [&](Vm& vm, const Value& returned) -> Result<void> {
                          if (returned.kind() == Kind::Unit) {
                              answered_later = true;
                              return {};
                          }
                          Result<PlainData> data = value_to_data(vm, returned);
                          if (!data) return std::move(data).take_error();
                          answer = data_to_text(*data);
                          return {};
                      });
        if (!r) {
            queue_request(req::TemplateAnswer{std::nullopt, serial});
            return fail("templates::add(\"" + m.name + "\"): " + r.error());
        }
        if (!answered_later) queue_request(req::TemplateAnswer{std::move(answer), serial});
    }

    // ---- drawing ----

    // Builds what a drawing call returns into plain data; the unit value as `unit_as`.
    UseFn keep_parts(std::optional<PlainData>& parts, std::optional<PlainData> unit_as = std::nullopt) {
        return [&parts, unit_as](Vm& vm, const Value& returned) -> Result<void> {
            if (unit_as && returned.kind() == Kind::Unit) {
                parts = *unit_as;
                return {};
            }
            if (std::optional<std::string> fault = view_click_fault(returned)) return make_error(std::move(*fault));
            Result<PlainData> data = value_to_data(vm, returned);
            if (!data) return std::move(data).take_error();
            parts = std::move(*data);
            return {};
        };
    }

    void on_render(const msg::Render& m) {
        std::optional<std::filesystem::path> item;
        if (m.context) item = m.context->path;
        ViewKey key = parse_view_key(m.key);
        std::optional<Handler> handler = find(&ScriptHost::render_handlers, key.handler_key);
        if (!handler) return show_view(m.ticket, m.key, item, empty_view());
        bool may_see_note = with_host([](ScriptHost& h) { return may_read_notes(h) || may_use_editor(h); });
        std::optional<PlainData> parts;
        auto r = call(*handler, true, [&](Vm& vm) -> Result<ArgValues> {
            if (key.surface == ViewKey::Surface::Dialog) return ArgValues{};
            if (key.surface == ViewKey::Surface::Wizard) return ArgValues{Value::integer(key.page)};
            if (!m.context || !may_see_note) return ArgValues{Value::none()};
            ArgList fields;
            fields.add(text(vm, vault_path_text(m.context->path, vault_root_))).add(text(vm, m.context->text));
            Result<ArgValues> f = fields.done();
            if (!f) return std::move(f).take_error();
            Value note;
            if (!make_object(vm, ObjectType::Note, std::move(*f), note)) return vm_failure(vm);
            return ArgList{}.add(some(vm, std::move(note))).done();
        }, keep_parts(parts));
        if (!r) {
            fail(m.key + ": " + r.error());
            return show_view(m.ticket, m.key, item, error_view(r.error()));
        }
        show_view(m.ticket, m.key, item, std::move(*parts));
    }

    void on_card(const msg::Card& m) {
        const std::string key = "card/" + m.kind;
        std::optional<Handler> handler = find(&ScriptHost::card_handlers, m.kind);
        if (!handler) return show_view(m.ticket, key, m.path, PlainData(ValueList{}));
        PlainData card(ValueMap{{"place", PlainData(m.place)}, {"path", PlainData(vault_path_text(m.path, vault_root_))}});
        std::optional<PlainData> parts;
        auto r = call(*handler, true, [&](Vm& vm) { return ArgList{}.add(data_to_value(vm, card)).done(); },
                      keep_parts(parts, PlainData(ValueList{})));
        if (!r) {
            fail("card " + m.kind + ": " + r.error());
            return show_view(m.ticket, key, m.path, error_view(r.error()));
        }
        show_view(m.ticket, key, m.path, std::move(*parts));
    }

    void on_board_card(const msg::BoardCard& m) {
        // The answer names the card's own view, so each card of the kind keeps its drawing.
        std::string key = "board/" + m.kind + "/";
        if (const auto* fields = std::get_if<ValueMap>(&m.data.data)) {
            if (auto id = fields->find("id"); id != fields->end() && id->second.as_text()) key += *id->second.as_text();
        }
        std::optional<Handler> handler = find(&ScriptHost::board_card_handlers, m.kind);
        if (!handler) return show_view(m.ticket, key, m.board, PlainData(ValueList{}));
        PlainData data = m.data;
        if (auto* map = std::get_if<ValueMap>(&data.data); map && m.board)
            (*map)["path"] = PlainData(vault_path_text(*m.board, vault_root_));
        std::optional<PlainData> parts;
        auto r = call(*handler, true, [&](Vm& vm) { return ArgList{}.add(data_to_value(vm, data)).done(); },
                      keep_parts(parts));
        if (!r) {
            fail("board card " + m.kind + ": " + r.error());
            return show_view(m.ticket, key, m.board, error_view(r.error()));
        }
        show_view(m.ticket, key, m.board, std::move(*parts));
    }

    void on_draw_block(msg::DrawBlock& m) {
        std::optional<Handler> drawer = find(&ScriptHost::block_handlers, m.language);
        if (!drawer) {
            m.reply.send(DrawReply(make_error("its script hasn't said how to draw ```" + m.language + " blocks")));
            return;
        }
        std::string svg;
        auto r = call(*drawer, true,
                      [&](Vm& vm) { return ArgList{}.add(text(vm, m.source)).add(data_to_value(vm, m.theme)).done(); },
                      [&](Vm&, const Value& returned) -> Result<void> {
                          if (returned.kind() != Kind::String) return make_error("a block is drawn as SVG text");
                          svg = static_cast<const StringObj*>(returned.obj())->s;
                          return {};
                      });
        if (!r) {
            m.reply.send(DrawReply(make_error(r.error())));
            return fail("```" + m.language + ": " + r.error());
        }
        m.reply.send(DrawReply(std::move(svg)));
    }

    // ---- clicks, changes and suggestions ----

    // The arguments after the target (and value) by the surface: a board card's object, or
    // a panel's path.
    Result<void> add_surface_args(Vm& vm, ArgList& args, const ViewKey& key,
                                  const std::optional<std::filesystem::path>& path) {
        if (key.surface == ViewKey::Surface::Dialog || key.surface == ViewKey::Surface::Wizard) return {};
        if (key.surface == ViewKey::Surface::BoardCard) {
            ValueMap card{{"id", PlainData(key.card)}};
            if (auto p = vault_path(path)) card["path"] = PlainData(*p);
            args.add(data_to_value(vm, PlainData(std::move(card))));
            return {};
        }
        args.add(optional_text(vm, vault_path(path)));
        return {};
    }

    void on_click(const msg::Click& m) {
        ViewKey key = parse_view_key(m.key);
        std::optional<Handler> handler = find(&ScriptHost::click_handlers, key.handler_key);
        if (!handler || !m.target) return;
        auto r = call(*handler, false, [&](Vm& vm) {
            ArgList args;
            args.add(text(vm, *m.target));
            (void)add_surface_args(vm, args, key, m.path);
            return args.done();
        });
        if (!r) fail(m.key + ": " + r.error());
    }

    void on_change(const msg::Change& m) {
        ViewKey key = parse_view_key(m.key);
        std::optional<Handler> handler = find(&ScriptHost::change_handlers, key.handler_key);
        if (!handler || !m.target) return;
        auto r = call(*handler, false, [&](Vm& vm) {
            ArgList args;
            args.add(text(vm, *m.target)).add(data_to_value(vm, m.value));
            (void)add_surface_args(vm, args, key, m.path);
            return args.done();
        });
        if (!r) fail(m.key + ": " + r.error());
    }

    void on_suggest(const msg::Suggest& m) {
        std::optional<Handler> handler = find(&ScriptHost::suggest_handlers, m.key);
        if (!handler || !m.target) return;
        const bool settings = m.key == "@settings";
        auto r = call(*handler, false, [&](Vm& vm) {
            ArgList args;
            args.add(text(vm, *m.target)).add(text(vm, m.text));
            if (!settings) args.add(optional_text(vm, vault_path(m.path)));
            return args.done();
        });
        if (!r) fail((settings ? std::string("settings") : m.key) + ": " + r.error());
    }

    ScriptThreadParts& parts_;
    Vm& vm_;
    const ScriptServices& services_;
    ScriptLimits limits_;
    std::optional<std::filesystem::path> vault_root_;
    std::optional<std::string> label_;
    std::optional<std::string> failure_;
    std::chrono::steady_clock::time_point started_;
    std::uint64_t allocations_ = 0;
};

// Empties the host slot on every way out, before the script's values go with its Vm.
struct HostSlotGuard {
    ~HostSlotGuard() {
        try {
            uninstall_host();
        } catch (...) {
        }
    }
};

void stop_before_host(ScriptThreadParts& parts, std::string reason) {
    parts.requests.send(req::Stopped{std::move(reason)});
    if (parts.waker) parts.waker();
}

}  // namespace

void host_loop(ScriptThreadParts& parts) {
    ScriptStart& start = parts.start;
    const ScriptServices& services = start.services;
    auto compile_began = std::chrono::steady_clock::now();
    InstallApi api = [&services](const PermissionSet& permissions) { return install_api(permissions, services.modules); };
    CompileScriptResult compiled = compile_script(start.folder, start.manifest, start.grant.permissions, api, services.lint);
    if (!compiled.script) {
        for (std::string& line : compiled.errors) parts.requests.send(req::ErrorLine{std::move(line)});
        return stop_before_host(parts, "its script doesn't compile");
    }
    if (parts.status) {
        std::lock_guard guard(parts.status->lock);
        if (!parts.status->poisoned)
            parts.status->status.compile_ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - compile_began).count();
    }
    if (!compiled.script->warnings.empty())
        parts.requests.send(req::LogLine{compiled.script->warnings, LogLevelCode::Warn});

    Result<Store> store = load_store(store_file_in(start.data_folder));
    if (!store) return stop_before_host(parts, store.error());

    Vm vm(compiled.script->unit, compiled.script->runtime);
    HostSlotGuard slot;
    install_host(build_host(start, std::move(*store), parts.requests, std::move(parts.answers), parts.own_inbox,
                            parts.waker, parts.status));
    Loop(parts, vm).run();
}

ScriptHandle spawn_script_host(ScriptStart start, Waker waker) {
    return spawn_script_thread(std::move(start), std::move(waker), host_loop);
}

}  // namespace tavrik::script
