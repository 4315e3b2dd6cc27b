#pragma once
// Compiles Rune sources into a Unit. Names are resolved here: locals, closure captures,
// functions of the script's modules, and the modules, functions, types and variants installed
// in the Context; a path into a module that is not installed is an error at the path's span.
// `mod name;` declarations are read through a SourceLoader.

#include <memory>
#include <string>
#include <vector>

#include "script/diagnostics.h"
#include "script/module.h"
#include "script/unit.h"

namespace tavrik::script {

// Reads the source of `mod name;`: `root` is the path of the file that declares it, `module`
// the names from the script's root to the module. An error text is reported at `span`.
class SourceLoader {
public:
    virtual ~SourceLoader() = default;
    virtual Result<Source> load(const std::string& root, const std::vector<std::string>& module) = 0;
};

struct CompileOutput {
    std::shared_ptr<const Unit> unit;  // null when an error was found
    std::vector<Diagnostic> diagnostics;
    Sources sources;  // every source read, for rendering the diagnostics
};

// `main` is the first source; `loader` may be null (then any `mod name;` is an error).
CompileOutput compile(Source main, const Context& context, SourceLoader* loader);

}  // namespace tavrik::script
