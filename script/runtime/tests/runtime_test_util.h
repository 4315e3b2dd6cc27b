#pragma once
// Helpers of the runtime's tests: a script compiled from text with the engine's default
// modules, and a Vm on it.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "script/compiler.h"
#include "script/module.h"
#include "script/vm.h"

namespace tavrik::script::testing {

struct CompiledText {
    std::shared_ptr<const Unit> unit;
    std::shared_ptr<const Context> context;
};

inline CompiledText compile_text(const std::string& text, std::shared_ptr<Context> context = default_context()) {
    CompileOutput out = compile(Source{"test.rn", text, ""}, *context, nullptr);
    EXPECT_TRUE(out.unit) << "the test script doesn't compile";
    return {out.unit, context};
}

}  // namespace tavrik::script::testing
