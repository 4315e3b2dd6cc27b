#pragma once
// Short texts made from lists, each in input order: a slow frame's span texts, the repaint
// causes of the frame-timings overlay and the dashboard's tag texts.

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "perf/collector.h"

namespace tavrik {

// The first n spans, each "{name} {ms with one decimal} ms" ("update 12.3 ms").
std::vector<std::string> slow_frame_span_texts(std::span<const SpanSample> spans, std::size_t n);

// Each cause as "{file}:{line}".
std::vector<std::string> repaint_cause_texts(std::span<const DrawCause> causes);

// The first n tags, each with "#" before it.
std::vector<std::string> dashboard_tag_texts(const std::vector<std::string>& tags, std::size_t n);

}  // namespace tavrik
