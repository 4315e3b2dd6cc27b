// The Vm's calls and its dispatch loop.

#include "script/vm.h"

#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

namespace tavrik::script {

std::string describe(const VmError& e) { return e.place.empty() ? e.text : e.place + ": " + e.text; }

Vm::Vm(std::shared_ptr<const Unit> unit, std::shared_ptr<const Context> context)
    : unit_(std::move(unit)), context_(std::move(context)) {}

Vm::~Vm() {
    stack_.clear();
    frames_.clear();
}

std::optional<Value> Vm::function(std::string_view path) {
    auto it = unit_->pub_functions.find(path);
    if (it == unit_->pub_functions.end()) return std::nullopt;
    FunctionObj* f = heap_.make<FunctionObj>(0);
    if (!f) return std::nullopt;
    f->index = static_cast<std::uint32_t>(it->second);
    return Value::adopt(Kind::Function, f);
}

bool Vm::push_frame(std::int32_t fn, std::size_t base, std::size_t drop_to, Value closure) {
    if (frames_.size() >= kMaxCallDepth) {
        return fail(ErrorKind::Depth, "the calls nest more than " + std::to_string(kMaxCallDepth) + " deep");
    }
    const FunctionCode& code = unit_->functions[fn];
    std::size_t bytes = sizeof(Frame) + static_cast<std::size_t>(code.max_height) * sizeof(Value);
    if (!charge_memory(bytes)) return fail_alloc(bytes);
    std::size_t need = base + static_cast<std::size_t>(code.max_height) + 8;
    if (need > stack_.capacity()) stack_.reserve(need * 2);
    frames_.push_back(Frame{fn, 0, base, drop_to, std::move(closure), bytes});
    return true;
}

void Vm::pop_frame() {
    credit_memory(frames_.back().charged);
    frames_.pop_back();
}

bool Vm::call_native(std::int32_t index, std::size_t base, std::size_t argc, Value& out) {
    const NativeFunction& f = context_->natives()[index];
    if (f.arity >= 0 && static_cast<std::size_t>(f.arity) != argc) {
        std::string names;
        for (std::size_t i = 0; i < f.arg_names.size(); ++i) names += (i ? ", " : "") + f.arg_names[i];
        return fail(ErrorKind::Arity, "`" + f.name + "` takes " + std::to_string(f.arity) + " argument" +
                                          (f.arity == 1 ? "" : "s") + (names.empty() ? "" : " (" + names + ")") +
                                          ", not " + std::to_string(argc));
    }
    const NativeFunction* saved = current_native_;
    current_native_ = &f;
    std::span<Value> args(stack_.data() + base, argc);
    bool ok = f.body(*this, args, out);
    current_native_ = saved;
    if (!ok && !failed_) fail(ErrorKind::Host, "`" + f.name + "` failed");
    return ok;
}

// Calls the function value at stack[callee_at] with the argc values above it.
bool Vm::call_value(std::size_t callee_at, std::size_t argc, bool& pushed_frame) {
    pushed_frame = false;
    Value callee = stack_[callee_at];
    if (callee.kind() != Kind::Function) {
        return fail(ErrorKind::Type, a_type(callee) + " can't be called");
    }
    FunctionObj* f = as<FunctionObj>(callee);
    if (f->native) {
        Value out;
        if (!call_native(static_cast<std::int32_t>(f->index), callee_at + 1, argc, out)) return false;
        stack_.resize(callee_at);
        stack_.push_back(std::move(out));
        return true;
    }
    const FunctionCode& code = unit_->functions[f->index];
    if (static_cast<std::size_t>(code.arity) != argc) {
        std::string who = code.name == "closure" ? "a closure that" : "`" + code.name + "`";
        return fail(ErrorKind::Arity, who + " takes " + std::to_string(code.arity) + " argument" +
                                          (code.arity == 1 ? "" : "s") + ", not " + std::to_string(argc));
    }
    if (!push_frame(static_cast<std::int32_t>(f->index), callee_at + 1, callee_at, std::move(callee))) return false;
    pushed_frame = true;
    return true;
}

bool Vm::call_method(std::int32_t name_id, std::size_t argc, bool& pushed_frame) {
    pushed_frame = false;
    const std::string& name = unit_->strings[name_id];
    std::size_t recv_at = stack_.size() - argc - 1;
    const Value& recv = stack_[recv_at];
    std::int32_t native = -1;
    if (recv.kind() == Kind::Host || recv.kind() == Kind::Variant) {
        std::uint32_t type = recv.kind() == Kind::Host ? as<HostObj>(recv)->type : recv.variant_type();
        const HostType& t = context_->types()[type];
        if (auto it = t.methods.find(name); it != t.methods.end()) native = it->second;
    }
    if (native < 0) native = context_->builtin_method(recv.kind(), name);
    if (native >= 0) {
        Value out;
        if (!call_native(native, recv_at, argc + 1, out)) return false;
        stack_.resize(recv_at);
        stack_.push_back(std::move(out));
        return true;
    }
    auto it = unit_->script_methods.find(std::pair<Kind, std::string>(recv.kind(), name));
    if (it != unit_->script_methods.end()) {
        const FunctionCode& code = unit_->functions[it->second];
        if (static_cast<std::size_t>(code.arity) != argc + 1) {
            return fail(ErrorKind::Arity, "`" + name + "` takes " + std::to_string(code.arity - 1) + " argument" +
                                              (code.arity == 2 ? "" : "s") + ", not " + std::to_string(argc));
        }
        if (!push_frame(it->second, recv_at, recv_at, Value())) return false;
        pushed_frame = true;
        return true;
    }
    return fail(ErrorKind::Method, a_type(recv) + " has no method `" + name + "`");
}

void Vm::set_place() {
    // The innermost frame of the script's own code: the engine's Rune methods point at
    // the call that reached them.
    for (std::size_t i = frames_.size(); i-- > 0;) {
        const Frame& f = frames_[i];
        const FunctionCode& code = unit_->functions[f.fn];
        std::size_t pc = f.pc == 0 ? 0 : f.pc - 1;
        if (pc >= code.spans.size()) continue;
        if (code.spans[pc].source == unit_->prelude_source && i > 0) continue;
        error_.span = code.spans[pc];
        error_.place = place_text(unit_->sources, code.spans[pc]);
        return;
    }
}

CallResult Vm::call(const Value& fn, std::vector<Value> args) {
    CallResult result;
    if (std::this_thread::get_id() != owner_) {
        result.error = {ErrorKind::Host, "a script runs on the thread that made it", "", {}};
        return result;
    }
    if (running_) {
        result.error = {ErrorKind::Host, "the script is running already: a host function can't call it back", "", {}};
        return result;
    }
    running_ = true;
    failed_ = false;
    error_ = {};
    CollectorScope collector(&Heap::collect_hook, &heap_);
    // The run loop counts every instruction down; a call without a budget gets none back to
    // count, so the thread's budget stays unlimited.
    const bool unlimited = detail::thread_limits().budget == kUnlimited;
    std::size_t entry_depth = frames_.size();
    std::size_t start = stack_.size();
    stack_.push_back(fn);
    for (Value& a : args) stack_.push_back(std::move(a));
    args.clear();
    bool pushed = false;
    bool ok = false;
    try {
        ok = call_value(start, stack_.size() - start - 1, pushed);
        if (ok && pushed) {
            ok = run(entry_depth, result.value);
        } else if (ok) {
            result.value = std::move(stack_.back());
        }
    } catch (const std::bad_alloc&) {
        ok = fail(ErrorKind::Allocation, "memory allowance exceeded: the system refused an allocation");
    } catch (const std::length_error&) {
        ok = fail(ErrorKind::Allocation, "memory allowance exceeded: an allocation is too large");
    }
    if (!ok) {
        if (error_.place.empty()) set_place();
        while (frames_.size() > entry_depth) pop_frame();
        result.error = error_;
    }
    stack_.resize(start);
    result.ok = ok;
    running_ = false;
    failed_ = false;
    if (unlimited) detail::thread_limits().budget = kUnlimited;
    // The call is over: collecting after it doesn't count against its budget.
    if (heap_.maybe_cycles()) {
        std::uint64_t budget = detail::thread_limits().budget;
        heap_.collect();
        detail::thread_limits().budget = budget;
    }
    return result;
}

bool Vm::run(std::size_t entry_depth, Value& result) {
    auto& limits = detail::thread_limits();
    Frame* frame = &frames_.back();
    const FunctionCode* fn = &unit_->functions[frame->fn];
    const Ins* code = fn->code.data();
    std::size_t base = frame->base;
    std::size_t pc = 0;

    auto reload = [&] {
        frame = &frames_.back();
        fn = &unit_->functions[frame->fn];
        code = fn->code.data();
        base = frame->base;
        pc = frame->pc;
    };
    auto save = [&] { frame->pc = pc; };
    auto failed = [&]() -> bool {
        save();
        set_place();
        return false;
    };
    // Leaves the current frame with its value: true when that ends this run.
    auto leave_frame = [&](Value r) -> bool {
        std::size_t drop = frame->drop_to;
        pop_frame();
        stack_.resize(drop);
        if (frames_.size() == entry_depth) {
            result = std::move(r);
            return true;
        }
        stack_.push_back(std::move(r));
        reload();
        return false;
    };

    while (true) {
        if (limits.budget == 0) {
            save();
            frame->pc = pc + 1;
            fail(ErrorKind::Budget, "the instruction budget ran out");
            set_place();
            return false;
        }
        --limits.budget;
        const Ins& ins = code[pc++];
        switch (ins.op) {
        case Op::Nop: break;
        case Op::PushUnit: stack_.emplace_back(); break;
        case Op::PushBool: stack_.push_back(Value::boolean(ins.a != 0)); break;
        case Op::PushInt: stack_.push_back(Value::integer(ins.b)); break;
        case Op::PushFloat: stack_.push_back(Value::floating(ins.f)); break;
        case Op::PushChar: stack_.push_back(Value::character(static_cast<char32_t>(ins.a))); break;
        case Op::PushByte: stack_.push_back(Value::byte(static_cast<std::uint8_t>(ins.a))); break;
        case Op::PushStr: {
            Value v;
            if (!make_string(unit_->strings[ins.a], v)) return failed();
            stack_.push_back(std::move(v));
            break;
        }
        case Op::PushBytes: {
            Value v;
            if (!make_bytes(unit_->strings[ins.a], v)) return failed();
            stack_.push_back(std::move(v));
            break;
        }
        case Op::PushNone: stack_.push_back(Value::none()); break;
        case Op::FnRef:
        case Op::NativeRef: {
            FunctionObj* f = heap_.make<FunctionObj>(0);
            if (!f) {
                fail_alloc(sizeof(FunctionObj));
                return failed();
            }
            f->native = ins.op == Op::NativeRef;
            f->index = static_cast<std::uint32_t>(ins.a);
            stack_.push_back(Value::adopt(Kind::Function, f));
            break;
        }
        case Op::Load: stack_.push_back(stack_[base + ins.a]); break;
        case Op::Store:
            stack_[base + ins.a] = std::move(stack_.back());
            stack_.pop_back();
            break;
        case Op::LoadCapture:
            stack_.push_back(as<FunctionObj>(frame->closure)->captures[ins.a]);
            break;
        case Op::Pop: stack_.pop_back(); break;
        case Op::Dup: stack_.push_back(stack_.back()); break;
        case Op::Dup2: {
            std::size_t n = stack_.size();
            stack_.push_back(stack_[n - 2]);
            stack_.push_back(stack_[n - 1]);
            break;
        }
        case Op::Leave: {
            Value top = std::move(stack_.back());
            stack_.resize(base + ins.a);
            stack_.push_back(std::move(top));
            break;
        }
        case Op::Truncate: stack_.resize(base + ins.a); break;
        case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Rem: case Op::BitAnd:
        case Op::BitOr: case Op::BitXor: case Op::Shl: case Op::Shr: case Op::Eq: case Op::Ne:
        case Op::Lt: case Op::Le: case Op::Gt: case Op::Ge: {
            Value& a = stack_[stack_.size() - 2];
            const Value& b = stack_.back();
            if (a.kind() == Kind::Int && b.kind() == Kind::Int) {
                std::int64_t x = a.as_int(), y = b.as_int(), r;
                switch (ins.op) {
                case Op::Add:
                    if (__builtin_add_overflow(x, y, &r)) goto slow;
                    a = Value::integer(r);
                    stack_.pop_back();
                    continue;
                case Op::Sub:
                    if (__builtin_sub_overflow(x, y, &r)) goto slow;
                    a = Value::integer(r);
                    stack_.pop_back();
                    continue;
                case Op::Lt: a = Value::boolean(x < y); stack_.pop_back(); continue;
                case Op::Le: a = Value::boolean(x <= y); stack_.pop_back(); continue;
                case Op::Gt: a = Value::boolean(x > y); stack_.pop_back(); continue;
                case Op::Ge: a = Value::boolean(x >= y); stack_.pop_back(); continue;
                case Op::Eq: a = Value::boolean(x == y); stack_.pop_back(); continue;
                case Op::Ne: a = Value::boolean(x != y); stack_.pop_back(); continue;
                default: break;
                }
            }
        slow:
            save();
            if (!binary(ins.op, a, b)) return failed();
            stack_.pop_back();
            break;
        }
        case Op::Neg: {
            Value& a = stack_.back();
            if (a.kind() == Kind::Int) {
                if (a.as_int() == INT64_MIN) {
                    save();
                    fail(ErrorKind::Overflow, "integer overflow in -(" + std::to_string(INT64_MIN) + ")");
                    return failed();
                }
                a = Value::integer(-a.as_int());
            } else if (a.kind() == Kind::Float) {
                a = Value::floating(-a.as_float());
            } else {
                save();
                fail(ErrorKind::Type, "can't negate " + a_type(a));
                return failed();
            }
            break;
        }
        case Op::Not: {
            Value& a = stack_.back();
            if (a.kind() == Kind::Bool) a = Value::boolean(!a.as_bool());
            else if (a.kind() == Kind::Int) a = Value::integer(~a.as_int());
            else {
                save();
                fail(ErrorKind::Type, "can't apply ! to " + a_type(a));
                return failed();
            }
            break;
        }
        case Op::Jump: pc = static_cast<std::size_t>(ins.a); break;
        case Op::JumpIfFalse:
        case Op::JumpIfTrue: {
            const Value& c = stack_.back();
            if (c.kind() != Kind::Bool) {
                save();
                fail(ErrorKind::Type, "expected a bool, found " + a_type(c));
                return failed();
            }
            bool jump = c.as_bool() == (ins.op == Op::JumpIfTrue);
            stack_.pop_back();
            if (jump) pc = static_cast<std::size_t>(ins.a);
            break;
        }
        case Op::Call: {
            save();
            std::size_t argc = static_cast<std::size_t>(ins.a);
            bool pushed = false;
            if (!call_value(stack_.size() - argc - 1, argc, pushed)) return failed();
            if (pushed) reload();
            break;
        }
        case Op::CallFn: {
            save();
            std::size_t argc = static_cast<std::size_t>(ins.b);
            std::size_t at = stack_.size() - argc;
            if (!push_frame(ins.a, at, at, Value())) return failed();
            reload();
            break;
        }
        case Op::CallNative: {
            save();
            std::size_t argc = static_cast<std::size_t>(ins.b);
            std::size_t at = stack_.size() - argc;
            Value out;
            if (!call_native(ins.a, at, argc, out)) return failed();
            stack_.resize(at);
            stack_.push_back(std::move(out));
            break;
        }
        case Op::CallMethod: {
            save();
            bool pushed = false;
            if (!call_method(ins.a, static_cast<std::size_t>(ins.b), pushed)) return failed();
            if (pushed) reload();
            break;
        }
        case Op::Return: {
            if (leave_frame(std::move(stack_.back()))) return true;
            break;
        }
        case Op::MakeVec:
        case Op::MakeTuple: {
            std::size_t n = static_cast<std::size_t>(ins.a);
            if (ins.op == Op::MakeTuple && n == 0) {
                stack_.emplace_back();
                break;
            }
            save();
            ListObj* l = alloc_list(ins.op == Op::MakeVec ? Kind::Vec : Kind::Tuple, n);
            if (!l) return failed();
            std::size_t at = stack_.size() - n;
            for (std::size_t i = at; i < stack_.size(); ++i) l->items.push_back(std::move(stack_[i]));
            stack_.resize(at);
            stack_.push_back(Value::adopt(l->kind, l));
            break;
        }
        case Op::MakeObject: {
            save();
            const auto& keys = unit_->key_lists[ins.a];
            std::size_t at = stack_.size() - keys.size();
            Value obj;
            if (!make_object(obj)) return failed();
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if (!object_set(as<ObjectObj>(obj), keys[i], std::move(stack_[at + i]))) return failed();
            }
            stack_.resize(at);
            stack_.push_back(std::move(obj));
            break;
        }
        case Op::MakeRange: {
            save();
            RangeObj* r = heap_.make<RangeObj>(0);
            if (!r) {
                fail_alloc(sizeof(RangeObj));
                return failed();
            }
            Value rv = Value::adopt(Kind::Range, r);
            r->has_start = ins.a & 1;
            r->has_end = (ins.a & 2) != 0;
            r->inclusive = (ins.a & 4) != 0;
            if (r->has_end) {
                r->end = std::move(stack_.back());
                stack_.pop_back();
            }
            if (r->has_start) {
                r->start = std::move(stack_.back());
                stack_.pop_back();
            }
            stack_.push_back(std::move(rv));
            break;
        }
        case Op::MakeClosure: {
            save();
            std::size_t n = static_cast<std::size_t>(ins.b);
            FunctionObj* f = heap_.make<FunctionObj>(n * sizeof(Value));
            if (!f) {
                fail_alloc(sizeof(FunctionObj) + n * sizeof(Value));
                return failed();
            }
            f->index = static_cast<std::uint32_t>(ins.a);
            std::size_t at = stack_.size() - n;
            f->captures.reserve(n);
            for (std::size_t i = at; i < stack_.size(); ++i) f->captures.push_back(std::move(stack_[i]));
            stack_.resize(at);
            stack_.push_back(Value::adopt(Kind::Function, f));
            break;
        }
        case Op::WrapSome:
        case Op::WrapOk:
        case Op::WrapErr: {
            save();
            Value out;
            Kind k = ins.op == Op::WrapSome ? Kind::Option : Kind::Result;
            if (!make_box(k, ins.op != Op::WrapErr, std::move(stack_.back()), out)) return failed();
            stack_.back() = std::move(out);
            break;
        }
        case Op::GetField: {
            save();
            Value out;
            if (!get_field(stack_.back(), unit_->strings[ins.a], out)) return failed();
            stack_.back() = std::move(out);
            break;
        }
        case Op::SetField: {
            save();
            std::size_t n = stack_.size();
            if (!set_field(stack_[n - 2], unit_->strings[ins.a], std::move(stack_[n - 1]))) return failed();
            stack_.resize(n - 2);
            break;
        }
        case Op::GetIndex: {
            save();
            std::size_t n = stack_.size();
            Value out;
            if (!get_index(stack_[n - 2], stack_[n - 1], out)) return failed();
            stack_.resize(n - 2);
            stack_.push_back(std::move(out));
            break;
        }
        case Op::SetIndex: {
            save();
            std::size_t n = stack_.size();
            if (!set_index(stack_[n - 3], stack_[n - 2], std::move(stack_[n - 1]))) return failed();
            stack_.resize(n - 3);
            break;
        }
        case Op::GetTupleIndex:
        case Op::ListAt: {
            save();
            Value& t = stack_.back();
            bool ok_kind = t.kind() == Kind::Tuple || (ins.op == Op::ListAt && t.kind() == Kind::Vec);
            if (!ok_kind) {
                fail(ErrorKind::Type, a_type(t) + " has no field ." + std::to_string(ins.a));
                return failed();
            }
            const auto& items = as<ListObj>(t)->items;
            std::int64_t i = ins.a < 0 ? static_cast<std::int64_t>(items.size()) + ins.a : ins.a;
            if (i < 0 || static_cast<std::size_t>(i) >= items.size()) {
                fail(ErrorKind::Index, "a tuple of " + std::to_string(items.size()) + " has no field ." + std::to_string(ins.a));
                return failed();
            }
            Value v = items[static_cast<std::size_t>(i)];
            t = std::move(v);
            break;
        }
        case Op::SetTupleIndex: {
            save();
            std::size_t n = stack_.size();
            Value& t = stack_[n - 2];
            if (t.kind() != Kind::Tuple || static_cast<std::size_t>(ins.a) >= as<ListObj>(t)->items.size()) {
                fail(ErrorKind::Index, a_type(t) + " has no field ." + std::to_string(ins.a) + " to set");
                return failed();
            }
            as<ListObj>(t)->items[ins.a] = std::move(stack_[n - 1]);
            stack_.resize(n - 2);
            break;
        }
        case Op::Try: {
            Value& v = stack_.back();
            bool pass;
            if (v.kind() == Kind::Option) pass = !v.is_none();
            else if (v.kind() == Kind::Result) pass = as<BoxObj>(v)->ok;
            else {
                save();
                fail(ErrorKind::Type, "? works on an Option or a Result, not " + a_type(v));
                return failed();
            }
            if (pass) {
                Value inner = as<BoxObj>(v)->inner;
                v = std::move(inner);
                break;
            }
            // Return the None or the Err itself.
            if (leave_frame(std::move(v))) return true;
            break;
        }
        case Op::As:
            save();
            if (!cast(stack_.back(), ins.a)) return failed();
            break;
        case Op::Template: {
            save();
            std::size_t n = static_cast<std::size_t>(ins.a);
            std::size_t at = stack_.size() - n;
            std::string text;
            for (std::size_t i = at; i < stack_.size(); ++i) {
                if (!display(stack_[i], text)) return failed();
            }
            Value s;
            if (!make_string(text, s)) return failed();
            stack_.resize(at);
            stack_.push_back(std::move(s));
            break;
        }
        case Op::IterInit:
            save();
            if (!iter_init(stack_.back())) return failed();
            break;
        case Op::IterNext: {
            ListObj* it = as<ListObj>(stack_.back());
            Value item;
            bool done = false;
            iter_next(it, item, done);
            if (done) pc = static_cast<std::size_t>(ins.a);
            else stack_.push_back(std::move(item));
            break;
        }
        case Op::CompoundLocal: {
            save();
            Value rhs = std::move(stack_.back());
            stack_.pop_back();
            std::size_t slot = base + static_cast<std::size_t>(ins.a);
            Value& t = stack_[slot];
            if (t.kind() == Kind::Int && rhs.kind() == Kind::Int && static_cast<Op>(ins.b) == Op::Add) {
                std::int64_t r;
                if (!__builtin_add_overflow(t.as_int(), rhs.as_int(), &r)) {
                    t = Value::integer(r);
                    break;
                }
            }
            if (!compound_local(slot, static_cast<Op>(ins.b), std::move(rhs))) return failed();
            break;
        }
        case Op::PatEq: {
            std::size_t n = stack_.size();
            bool r = pattern_eq(stack_[n - 2], stack_[n - 1]);
            stack_.resize(n - 2);
            stack_.push_back(Value::boolean(r));
            break;
        }
        case Op::PatRange: {
            std::size_t n = stack_.size();
            const Value& v = stack_[n - 3];
            const Value& lo = stack_[n - 2];
            const Value& hi = stack_[n - 1];
            bool r = false;
            if (v.kind() == lo.kind() && v.kind() == hi.kind() &&
                (v.kind() == Kind::Int || v.kind() == Kind::Char || v.kind() == Kind::Float || v.kind() == Kind::Byte)) {
                int c1 = compare(lo, v), c2 = compare(v, hi);
                r = c1 <= 0 && (ins.a ? c2 <= 0 : c2 < 0);
            }
            stack_.resize(n - 3);
            stack_.push_back(Value::boolean(r));
            break;
        }
        case Op::PatTuple:
        case Op::PatVec: {
            Value& v = stack_.back();
            bool r = false;
            Kind want = ins.op == Op::PatTuple ? Kind::Tuple : Kind::Vec;
            std::size_t n = static_cast<std::size_t>(ins.a);
            if (v.kind() == want) {
                std::size_t len = as<ListObj>(v)->items.size();
                r = ins.b ? len >= n : len == n;
            } else if (want == Kind::Tuple && v.kind() == Kind::Unit) {
                r = n == 0;
            }
            v = Value::boolean(r);
            break;
        }
        case Op::PatObject: {
            Value& v = stack_.back();
            bool r = false;
            if (v.kind() == Kind::Object) {
                const auto& map = as<ObjectObj>(v)->map;
                const auto& keys = unit_->key_lists[ins.a];
                r = ins.b || map.size() == keys.size();
                for (const std::string& k : keys) r = r && map.count(k);
            }
            v = Value::boolean(r);
            break;
        }
        case Op::PatSome: {
            Value& v = stack_.back();
            v = Value::boolean(v.kind() == Kind::Option && !v.is_none());
            break;
        }
        case Op::PatNone: {
            Value& v = stack_.back();
            v = Value::boolean(v.is_none());
            break;
        }
        case Op::PatOk:
        case Op::PatErr: {
            Value& v = stack_.back();
            bool r = v.kind() == Kind::Result && as<BoxObj>(v)->ok == (ins.op == Op::PatOk);
            v = Value::boolean(r);
            break;
        }
        case Op::PatVariant: {
            Value& v = stack_.back();
            bool r = v.kind() == Kind::Variant && v.variant_type() == static_cast<std::uint32_t>(ins.a) &&
                     v.variant_index() == static_cast<std::uint32_t>(ins.b);
            v = Value::boolean(r);
            break;
        }
        case Op::PatUnit: {
            Value& v = stack_.back();
            v = Value::boolean(v.kind() == Kind::Unit);
            break;
        }
        case Op::Unwrap: {
            Value& v = stack_.back();
            Value inner = as<BoxObj>(v)->inner;
            v = std::move(inner);
            break;
        }
        case Op::Fail:
            save();
            fail(ErrorKind::Pattern, unit_->strings[ins.a]);
            return failed();
        }
    }
}

}  // namespace tavrik::script
