#pragma once
// A compiled script: the bytecode of its functions, their strings, and its sources. Built by
// the compiler, shared read-only by the virtual machines that run it.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "script/diagnostics.h"
#include "script/span.h"
#include "script/value.h"

namespace tavrik::script {

enum class Op : std::uint8_t {
    Nop,
    PushUnit, PushBool, PushInt, PushFloat, PushChar, PushByte, PushStr, PushBytes, PushNone,
    FnRef, NativeRef,
    Load, Store, LoadCapture,
    Pop, Dup, Dup2, Leave, Truncate,
    Add, Sub, Mul, Div, Rem, BitAnd, BitOr, BitXor, Shl, Shr,
    Eq, Ne, Lt, Le, Gt, Ge,
    Neg, Not,
    Jump, JumpIfFalse, JumpIfTrue,
    Call, CallFn, CallNative, CallMethod, Return,
    MakeVec, MakeTuple, MakeObject, MakeRange, MakeClosure,
    WrapSome, WrapOk, WrapErr,
    GetField, SetField, GetIndex, SetIndex, GetTupleIndex, SetTupleIndex,
    Try, As, Template,
    IterInit, IterNext,
    CompoundLocal,
    PatEq, PatRange, PatTuple, PatVec, PatObject, PatSome, PatNone, PatOk, PatErr,
    PatVariant, PatUnit, ListAt, Unwrap,
    Fail,
};

struct Ins {
    Op op = Op::Nop;
    std::int32_t a = 0;
    union {
        std::int64_t b;
        double f;
    };
    Ins() : b(0) {}
};

struct FunctionCode {
    std::string name;  // the path as the script writes it: "main", "util::fmt", "closure"
    std::int32_t arity = 0;
    std::int32_t captures = 0;
    std::int32_t max_height = 0;  // slots the frame needs at most
    std::vector<Ins> code;
    std::vector<Span> spans;  // one per instruction
};

struct Unit {
    Sources sources;
    // The source of the engine's own methods written in Rune: errors inside them are placed
    // at the script's call instead.
    std::uint32_t prelude_source = UINT32_MAX;
    std::vector<FunctionCode> functions;
    std::vector<std::string> strings;
    std::vector<std::vector<std::string>> key_lists;  // object literal and pattern keys
    // pub fns by their path from the root ("main", "tools::run").
    std::map<std::string, std::int32_t, std::less<>> pub_functions;
    // Methods the prelude writes in Rune: kind -> name -> function.
    std::map<std::pair<Kind, std::string>, std::int32_t, std::less<>> script_methods;
};

}  // namespace tavrik::script
