#include "script/api/net_modules.h"

#include "plugin/grants.h"
#include "plugin/plugin_secrets.h"
#include "plugin/signin/sign_in.h"
#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/names.h"
#include "script/plain_data.h"
#include "script/runtime/host_requests.h"
#include "script/runtime/script_host.h"
#include "script/runtime/worker_threads.h"
#include "script/services/account_tokens.h"
#include "script/services/script_fetch.h"
#include "shared/percent_encode.h"

namespace tavrik::script::api {

namespace {

std::string no_account(std::string_view id) { return "its manifest has no account " + curly(id); }

// Everything sign_in checks and keeps before the browser opens; on a refusal nothing is kept.
struct SignInStart {
    SignInWaiterStart waiter;
    std::string account_name;
    std::string address;
};

Result<SignInStart> begin_account_sign_in(ScriptHost& h, std::string_view id, const Value& handler) {
    std::optional<AccountSpec> account = account_spec(h, id);
    if (!account) return make_error(no_account(id));
    if (auto allowed = h.services.check_permission(h.grant, Permission::Accounts); !allowed)
        return std::move(allowed).take_error();
    for (const std::string& url : {account->authorize_url, account->token_url}) {
        if (auto site = check_site_access(h.grant, url); !site) return std::move(site).take_error();
    }
    if (h.signing_in) return make_error("it's signing in already: the browser is waiting");
    Result<SignInListener> listener = listen_for_sign_in();
    if (!listener) return make_error("couldn't listen for the sign-in: " + listener.error());
    std::string address = authorize_url(*listener, *account);
    if (auto kept = record_sign_in(h, id); !kept) return std::move(kept).take_error();
    Result<std::uint64_t> request = start_request(h, handler);
    if (!request) return std::move(request).take_error();
    SignInKit kit = begin_sign_in(h, *request);
    SignInStart start;
    start.waiter.inbox = kit.inbox;
    start.waiter.grant = h.grant;
    start.waiter.account = *account;
    start.waiter.state = {"", listener->state, listener->verifier, listener->redirect_uri};
    start.waiter.secrets = kit.keychain;
    start.waiter.plugin_id = kit.plugin_id;
    start.waiter.serial = *request;
    start.waiter.exchange = h.services.oauth;
    start.waiter.listener = std::make_shared<SignInListener>(std::move(*listener));
    start.account_name = account->name;
    start.address = std::move(address);
    return start;
}

std::string join_hosts(const std::vector<std::string>& hosts) {
    std::string out;
    for (const std::string& host : hosts) out += (out.empty() ? "" : ", ") + host;
    return out;
}

// The checks on the script's thread, the request registered, and the job built.
Result<FetchJob> begin_fetch(ScriptHost& h, FetchRequest request, const Value& handler) {
    Result<PluginUrl> site = check_site_access(h.grant, request.url);
    if (!site) return std::move(site).take_error();
    FetchJob job;
    if (request.account) {
        const std::string& id = *request.account;
        if (auto allowed = h.services.check_permission(h.grant, Permission::Accounts); !allowed)
            return std::move(allowed).take_error();
        job.account = account_spec(h, id);
        if (!job.account) return make_error(no_account(id));
        if (!account_admits_url(*job.account, *site))
            return make_error("account " + curly(id) + "'s token goes only to " +
                              join_hosts(account_token_hosts(*job.account)) + ": name " + site->host +
                              " in the account's hosts");
    }
    Result<std::uint64_t> serial = start_request(h, handler);
    if (!serial) return std::move(serial).take_error();
    FetchKit kit = fetch_kit(h);
    job.grant = std::move(kit.grant);
    job.request = std::move(request);
    job.secrets = SecretHandle{std::move(kit.plugin_id), std::move(kit.keychain)};
    job.serial = *serial;
    job.inbox = std::move(kit.inbox);
    return job;
}

bool fetch_body(Vm& vm, std::span<Value> args, Value& out) {
    if (!arg_function(vm, args, 1)) return false;
    Result<PlainData> data = value_to_data(vm, args[0]);
    if (!data) return raise(vm, data.error());
    Result<FetchRequest> request = parse_fetch_request(*data);
    if (!request) return raise(vm, request.error());
    Result<FetchJob> job = with_host([&](ScriptHost& h) { return begin_fetch(h, std::move(*request), args[1]); });
    if (!job) return raise(vm, job.error());
    submit_fetch_job(std::move(*job));
    return nothing(out);
}

}  // namespace

Result<void> install_clipboard_module(Module& module, const PermissionSet& held) {
    std::vector<NativeFunction> fns;
    if (held.contains(Permission::ClipboardWrite)) {
        fns.push_back(module_fn("copy", 1, [](Vm& vm, std::span<Value> args, Value& out) {
            std::string_view text;
            if (!vm.arg_string(args, 0, text)) return false;
            queue_request(req::CopyText{std::string(text)});
            return nothing(out);
        }));
    }
    if (held.contains(Permission::ClipboardRead)) {
        fns.push_back(module_fn("paste", 0, [](Vm& vm, std::span<Value>, Value& out) {
            Value text;
            if (!ask_app_value(vm, ask::Paste{}, text)) return false;
            if (text.kind() != Kind::String) {
                out = Value::none();
                return true;
            }
            return make_some(vm, std::move(text), out);
        }));
    }
    return add_functions(module, std::move(fns));
}

Result<void> install_net_module(Module& module, const PermissionSet&) {
    return add_functions(module, {module_fn("fetch", 2, fetch_body),
                                  module_fn("encode", 1, [](Vm& vm, std::span<Value> args, Value& out) {
                                      std::string_view text;
                                      if (!vm.arg_string(args, 0, text)) return false;
                                      return make_text(vm, percent_encode(text), out);
                                  })});
}

Result<void> install_accounts_module(Module& module, const PermissionSet&) {
    std::vector<NativeFunction> fns;
    fns.push_back(module_fn("sign_in", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view id;
        if (!vm.arg_string(args, 0, id) || !arg_function(vm, args, 1)) return false;
        Result<SignInStart> start = with_host([&](ScriptHost& h) { return begin_account_sign_in(h, id, args[1]); });
        if (!start) return raise(vm, start.error());
        const std::uint64_t request = start->waiter.serial;
        queue_request(req::SignIn{start->account_name, start->address});
        if (!start_sign_in_waiter(std::move(start->waiter))) {
            with_host([&](ScriptHost& h) {
                (void)take_request(h, request);
                if (h.signing_in == request) h.signing_in.reset();
            });
            return raise(vm, "couldn't start signing in: the system refused a thread");
        }
        return nothing(out);
    }));
    fns.push_back(module_fn("signed_in", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view id;
        if (!vm.arg_string(args, 0, id)) return false;
        SecretsKit kit = with_host([](ScriptHost& h) { return secrets_handle(h); });
        out = Value::boolean(is_signed_in(SecretHandle{kit.plugin_id, kit.keychain}, id));
        return true;
    }));
    fns.push_back(module_fn("sign_out", 1, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view id;
        if (!vm.arg_string(args, 0, id)) return false;
        Result<void> done = with_host([&](ScriptHost& h) -> Result<void> {
            if (!declares_account(h, id)) return make_error(no_account(id));
            return record_sign_out(h, id);
        });
        return raise_if(vm, done) && nothing(out);
    }));
    return add_functions(module, std::move(fns));
}

}  // namespace tavrik::script::api
