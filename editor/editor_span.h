#pragma once
// A timing span of the editor's stages, closed when the scope ends.

#include <string_view>

#include "perf/collector.h"

namespace tavrik {

class [[nodiscard]] EditorSpan {
public:
    explicit EditorSpan(std::string_view name) : span_(begin_span(name)) {}
    ~EditorSpan() { end_span(span_); }
    EditorSpan(const EditorSpan&) = delete;
    EditorSpan& operator=(const EditorSpan&) = delete;

private:
    PerfSpan span_;
};

}  // namespace tavrik
