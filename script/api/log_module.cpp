#include "script/api/log_module.h"

#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/runtime/host_requests.h"

namespace tavrik::script::api {

namespace {

NativeFunction log_fn(const char* name, LogLevelCode level) {
    return module_fn(name, 1, [level](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view text;
        if (!vm.arg_string(args, 0, text)) return false;
        queue_request(req::LogLine{std::string(text), level});
        out = Value();
        return true;
    });
}

}  // namespace

Result<void> install_log_module(Module& module) {
    return add_functions(module, {log_fn("debug", LogLevelCode::Debug), log_fn("info", LogLevelCode::Info),
                                  log_fn("warn", LogLevelCode::Warn), log_fn("error", LogLevelCode::Error)});
}

}  // namespace tavrik::script::api
