#pragma once
// The virtual machine: runs a Unit's functions on one thread. Script calls, closures and the
// prelude's higher-order methods (map, sort_by, ...) all run in the one dispatch loop, never
// re-entering it on the C++ stack. Every instruction costs one unit of the thread's budget;
// every allocation (frames included) is charged to the thread's allowance before it happens.
// Errors carry a kind, a text and the span of the instruction that failed. Values belong to
// the Vm's heap: the host drops every value it keeps before the Vm goes, on the Vm's thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "script/module.h"
#include "script/unit.h"
#include "script/value.h"

namespace tavrik::script {

enum class ErrorKind : std::uint8_t {
    Budget, Allocation, Depth, Type, Arity, Overflow, DivideByZero, Shift, Index, Field,
    Method, Pattern, Panic, Host,
};

struct VmError {
    ErrorKind kind = ErrorKind::Panic;
    std::string text;
    std::string place;  // "main.rn:3:5", or empty when no instruction was running
    Span span;          // of the instruction that failed, when `place` is set
};

// "main.rn:3:5: text" (or the text alone).
std::string describe(const VmError& e);

struct CallResult {
    bool ok = false;
    Value value;
    VmError error;
};

inline constexpr std::size_t kMaxCallDepth = 100000;
// Deep values are shown, compared and converted at most this deep.
inline constexpr int kMaxValueDepth = 64;
// How much of a value a message shows.
inline constexpr std::size_t kPreviewBytes = 120;

// The text as a message shows it: at most `limit` bytes cut at a character boundary, with
// "…" after the cut.
std::string cut_for_message(std::string_view text, std::size_t limit);

class Vm {
public:
    Vm(std::shared_ptr<const Unit> unit, std::shared_ptr<const Context> context);
    ~Vm();
    Vm(const Vm&) = delete;
    Vm& operator=(const Vm&) = delete;

    // A pub fn by its path from the script's root ("main", "tools::run"); nothing when the
    // script has none (not an error).
    std::optional<Value> function(std::string_view path);

    // Calls a function value under the thread's current limits; unreachable cycles are
    // collected afterwards. Only the thread that made the Vm may call it.
    CallResult call(const Value& fn, std::vector<Value> args);

    const Unit& unit() const { return *unit_; }
    const Context& context() const { return *context_; }
    Heap& heap() { return heap_; }

    // ---- for native functions ----

    // Records the error of the running native; always returns false.
    bool fail(ErrorKind kind, std::string text);
    bool fail_alloc(std::size_t bytes);
    // Lowers the budget for work a built-in does: one unit per element or per 64 bytes.
    bool work(std::uint64_t units);

    StringObj* alloc_string(std::size_t capacity);
    ListObj* alloc_list(Kind kind, std::size_t capacity);
    bool make_string(std::string_view s, Value& out);
    bool make_bytes(std::string_view s, Value& out);
    bool make_box(Kind kind, bool ok, Value inner, Value& out);
    bool make_object(Value& out);
    bool make_host(std::uint32_t type, std::vector<Value> fields, std::shared_ptr<HostData> data, Value& out);
    // Grows a string's or list's buffer to hold `need`, charging the growth first.
    bool reserve_string(StringObj* s, std::size_t need);
    bool reserve_list(ListObj* l, std::size_t need);
    bool list_push(ListObj* l, Value v);
    bool object_set(ObjectObj* o, std::string_view key, Value v);

    // Argument checks with messages naming the native and the argument.
    bool arg_int(std::span<Value> args, std::size_t i, std::int64_t& out);
    bool arg_float(std::span<Value> args, std::size_t i, double& out);
    bool arg_string(std::span<Value> args, std::size_t i, std::string_view& out);
    bool arg_kind(std::span<Value> args, std::size_t i, Kind kind);
    bool arg_error(std::span<Value> args, std::size_t i, const char* expected);

    std::string type_name(const Value& v) const;
    // The type's name after "a" or "an": "an i64", "a String".
    std::string a_type(const Value& v) const;
    // The text a template shows: strings and characters as they are, numbers, booleans;
    // containers in their debug form. Fails on values without a text form and on values
    // nested deeper than kMaxValueDepth (cycles included).
    bool display(const Value& v, std::string& out);
    // The debug form: strings quoted; every kind has one.
    bool debug(const Value& v, std::string& out);
    // The start of the debug form, for a message: at most kPreviewBytes, "…" where it is cut
    // (also where it nests too deep or holds itself). Never fails and charges nothing.
    std::string preview(const Value& v);
    // Structural equality; 1 equal, 0 not, -1 failed (a type error or too deep).
    int equals(const Value& a, const Value& b);
    // -1, 0, 1; or 2 when the two can't be ordered (the error is recorded).
    int compare(const Value& a, const Value& b);

    const VmError& last_error() const { return error_; }

    // Turns a vector, tuple, range, object or iterator into an iterator; then takes its items.
    bool iter_init(Value& v);
    bool iter_next(ListObj* it, Value& out, bool& done);

private:
    struct Frame {
        std::int32_t fn = 0;
        std::size_t pc = 0;
        std::size_t base = 0;     // first local
        std::size_t drop_to = 0;  // stack height after return
        Value closure;            // the function object, for captures
        std::size_t charged = 0;
    };

    bool run(std::size_t entry_depth, Value& result);
    bool push_frame(std::int32_t fn, std::size_t base, std::size_t drop_to, Value closure);
    void pop_frame();
    bool call_native(std::int32_t index, std::size_t base, std::size_t argc, Value& out);
    bool call_value(std::size_t callee_at, std::size_t argc, bool& pushed_frame);
    bool call_method(std::int32_t name, std::size_t argc, bool& pushed_frame);
    bool binary(Op op, Value& a, const Value& b);
    bool compound_local(std::size_t slot, Op op, Value rhs);
    bool get_field(const Value& target, const std::string& name, Value& out);
    bool set_field(const Value& target, const std::string& name, Value v);
    bool get_index(const Value& target, const Value& index, Value& out);
    bool set_index(const Value& target, const Value& index, Value v);
    bool format(const Value& v, bool top_display, std::string& out, int depth);
    // display or debug with the text's growth charged to the allowance while it is made.
    bool format_charged(const Value& v, bool top_display, std::string& out);
    // Charges what `out` grew by since the last charge of this formatting.
    bool charge_format_growth(const std::string& out);
    std::size_t format_charged_ = 0;  // the size of `out` charged so far
    std::size_t preview_cap_ = 0;     // while a preview is made: where its text is cut
    int equals_at(const Value& a, const Value& b, int depth);
    bool cast(Value& v, std::int32_t to);
    bool pattern_eq(const Value& a, const Value& b);
    void set_place();

    std::shared_ptr<const Unit> unit_;
    std::shared_ptr<const Context> context_;
    Heap heap_;
    std::vector<Value> stack_;
    std::vector<Frame> frames_;
    VmError error_;
    bool failed_ = false;
    bool running_ = false;
    const NativeFunction* current_native_ = nullptr;
    std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace tavrik::script
