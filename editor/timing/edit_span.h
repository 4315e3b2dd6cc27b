#pragma once
// A timing span open for one scope ("editor: table edit" and the like).

#include <string_view>

#include "perf/collector.h"

namespace tavrik {

class [[nodiscard]] EditSpan {
public:
    // `name` must be static text.
    explicit EditSpan(std::string_view name) : span_(begin_span(name)) {}
    ~EditSpan() { end_span(span_); }
    EditSpan(const EditSpan&) = delete;
    EditSpan& operator=(const EditSpan&) = delete;

private:
    PerfSpan span_;
};

}  // namespace tavrik
