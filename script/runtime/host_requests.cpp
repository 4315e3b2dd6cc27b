#include "script/runtime/host_requests.h"

#include <chrono>

#include "script/plain_data.h"
#include "script/runtime/script_host.h"

namespace tavrik::script {

void queue_request(HostRequest request) {
    with_host([&](ScriptHost& host) {
        host.requests.send(std::move(request));
        if (host.waker) host.waker();
    });
}

AskAnswer ask_app(AppAsk question) {
    const auto timeout = ask_timeout(question);
    std::uint64_t serial = with_host([](ScriptHost& host) { return ++host.next_ask_serial; });
    queue_request(req::Ask{std::move(question), serial});
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero()) break;
        Received<SerialAnswer> got = with_host([&](ScriptHost& host) {
            return wait_for_answer(host, std::chrono::duration_cast<std::chrono::nanoseconds>(left));
        });
        if (got.disconnected()) break;
        if (!got.has_value()) continue;
        if (got.value->first == serial) return std::move(got.value->second);
        // A late answer to a question that timed out: dropped.
    }
    return answer::Failed{kNoAnswerText};
}

namespace {

bool failed(Vm& vm, const AskAnswer& answer) {
    if (const auto* f = std::get_if<answer::Failed>(&answer)) return vm.fail(ErrorKind::Host, f->reason), true;
    return false;
}

bool data_value(Vm& vm, const PlainData& data, Value& out) {
    Result<Value> v = data_to_value(vm, data);
    if (!v) return vm.fail(ErrorKind::Host, v.error());
    out = std::move(*v);
    return true;
}

}  // namespace

bool ask_app_unit(Vm& vm, AppAsk question) {
    AskAnswer answer = ask_app(std::move(question));
    return !failed(vm, answer);
}

bool ask_app_list(Vm& vm, AppAsk question, Value& out) {
    AskAnswer answer = ask_app(std::move(question));
    if (failed(vm, answer)) return false;
    if (const auto* d = std::get_if<answer::Data>(&answer)) return data_value(vm, d->value, out);
    return data_value(vm, PlainData(ValueList{}), out);
}

bool ask_app_value(Vm& vm, AppAsk question, Value& out) {
    AskAnswer answer = ask_app(std::move(question));
    if (failed(vm, answer)) return false;
    if (const auto* d = std::get_if<answer::Data>(&answer)) return data_value(vm, d->value, out);
    out = Value();
    return true;
}

bool ask_added_id(Vm& vm, AppAsk question, Value& out) {
    AskAnswer answer = ask_app(std::move(question));
    if (failed(vm, answer)) return false;
    const auto* d = std::get_if<answer::Data>(&answer);
    const std::string* id = d ? d->value.as_text() : nullptr;
    if (!id) return vm.fail(ErrorKind::Host, "the board didn't say what it added");
    return vm.make_string(*id, out);
}

Result<std::string> bytes_from_value(const Value& value, std::string_view what) {
    if (value.kind() == Kind::String) return static_cast<const StringObj*>(value.obj())->s;
    if (value.kind() == Kind::Bytes) {
        const auto& bytes = static_cast<const BytesObj*>(value.obj())->bytes;
        return std::string(bytes.begin(), bytes.end());
    }
    return make_error(std::string(what) + " is made from text or bytes");
}

Result<void> check_command_run(const EffectiveGrant& grant, const PermissionCheck& check, std::string_view caller,
                               const CommandRun& run) {
    if (auto allowed = check(grant, Permission::Commands); !allowed) return allowed;
    const std::string quoted = "“" + run.command_id + "”";
    const std::string own_prefix = "plugin." + std::string(caller) + ".";
    bool others = run.owner ? *run.owner != caller
                            : run.command_id.starts_with("plugin.") && !run.command_id.starts_with(own_prefix);
    if (others) return make_error(quoted + " is another plugin's command: a script runs only its own, and tavrik's");
    switch (run.effect) {
    case CommandEffect::Other: return {};
    case CommandEffect::NeverForScripts:
        return make_error(quoted + " isn't run by scripts: it updates tavrik, signs out or opens a vault");
    case CommandEffect::ChangesNoteInFront:
        if (auto allowed = check(grant, Permission::Editor); !allowed)
            return make_error(quoted + " changes the note in front: " + allowed.error());
        return {};
    case CommandEffect::ChangesNotesOrVault:
        if (auto allowed = check(grant, Permission::NotesWrite); !allowed)
            return make_error(quoted + " changes notes or the vault: " + allowed.error());
        return {};
    }
    return {};
}

}  // namespace tavrik::script
