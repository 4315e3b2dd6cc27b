#include "script/api/ask_values.h"

#include <utility>
#include <variant>

#include "script/api/api_support.h"

namespace tavrik::script::api {

bool unit_ask(Vm& vm, AppAsk question, Value& out) { return ask_app_unit(vm, std::move(question)) && nothing(out); }

bool optional_ask(Vm& vm, AppAsk question, Value& out) {
    AskAnswer answer = ask_app(std::move(question));
    if (const auto* f = std::get_if<answer::Failed>(&answer)) return raise(vm, f->reason);
    if (const auto* d = std::get_if<answer::Data>(&answer)) return optional_data(vm, d->value, out);
    out = Value::none();
    return true;
}

}  // namespace tavrik::script::api
