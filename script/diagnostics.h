#pragma once
// Compile diagnostics and the sources they point into, written as plain text:
// "file:line:col: error: message", the source line, and carets under the span.

#include <string>
#include <vector>

#include "script/span.h"

namespace tavrik::script {

struct Source {
    std::string name;  // as the diagnostics name it (relative to the plugin's folder)
    std::string text;
    std::string path;  // the file it was read from; empty for a source made in memory
};

using Sources = std::vector<Source>;

enum class Severity { Error, Warning };

struct Diagnostic {
    Severity severity = Severity::Error;
    Span span;
    std::string message;
    // A call its function's declaration refuses: a warning when the script is loaded, an
    // error for `tavrik plugin check`.
    bool wrong_call = false;
};

struct LineCol {
    std::size_t line = 1;    // from 1
    std::size_t column = 1;  // characters from 1
};

LineCol line_col(const std::string& text, std::size_t byte);

// "main.rn:3:5" for a span.
std::string place_text(const Sources& sources, Span span);

std::string render_diagnostic(const Sources& sources, const Diagnostic& d);
std::string render_diagnostics(const Sources& sources, const std::vector<Diagnostic>& ds);

}  // namespace tavrik::script
