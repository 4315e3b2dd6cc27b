#pragma once
// A script call answered by one ask of the app, its answer turned into the call's value.

#include "script/runtime/host_requests.h"
#include "script/vm.h"

namespace tavrik::script::api {

// None once the app says Done; Failed is the call's error.
bool unit_ask(Vm& vm, AppAsk question, Value& out);
// Some of the answer's data, None for Done; Failed is the call's error.
bool optional_ask(Vm& vm, AppAsk question, Value& out);

}  // namespace tavrik::script::api
