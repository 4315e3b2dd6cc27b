#pragma once
// The names the test corpora give the engine's error kinds ("!budget", "!division" ...).

#include "script/vm.h"

namespace tavrik::script {

inline const char* error_kind_name(ErrorKind kind) {
    switch (kind) {
    case ErrorKind::Budget: return "budget";
    case ErrorKind::Allocation: return "allocation";
    case ErrorKind::Depth: return "depth";
    case ErrorKind::Type: return "type";
    case ErrorKind::Arity: return "arity";
    case ErrorKind::Overflow: return "overflow";
    case ErrorKind::DivideByZero: return "division";
    case ErrorKind::Shift: return "shift";
    case ErrorKind::Index: return "index";
    case ErrorKind::Field: return "field";
    case ErrorKind::Method: return "method";
    case ErrorKind::Pattern: return "pattern";
    case ErrorKind::Panic: return "panic";
    case ErrorKind::Host: return "host";
    }
    return "?";
}

}  // namespace tavrik::script
