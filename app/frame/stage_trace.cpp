#include "app/frame/stage_trace.h"

namespace tavrik {
namespace {

thread_local StageTrace* current_trace = nullptr;

}  // namespace

void stage_ran(FrameStage stage) {
    if (current_trace) current_trace->ran_.push_back(stage);
}

StageTrace::StageTrace() : outer_(current_trace) { current_trace = this; }

StageTrace::~StageTrace() { current_trace = outer_; }

}  // namespace tavrik
