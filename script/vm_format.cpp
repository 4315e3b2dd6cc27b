// The text forms of values: the display form templates show and the debug form.

#include "script/vm.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <utility>

#include "core/markdown/unicode_text.h"
#include "shared/quote.h"
#include "shared/utf8.h"

namespace tavrik::script {

namespace {

// The longest prefix of `text` of at most `limit` bytes that ends between characters.
std::size_t utf8_boundary_at_most(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return text.size();
    std::size_t end = limit;
    while (end > 0 && is_utf8_continuation(text[end])) --end;
    return end;
}

std::string float_text(double f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    std::string s(buf, r.ptr);
    if (s.find_first_of(".en") == std::string::npos) s += ".0";
    return s;
}

}  // namespace

bool Vm::format(const Value& v, bool top_display, std::string& out, int depth) {
    if (preview_cap_) {
        // A preview stops where it is cut; what it leaves out costs nothing.
        if (out.size() >= preview_cap_) return true;
        if (depth > kMaxValueDepth) {
            out += "\u2026";
            return true;
        }
    } else {
        if (depth > kMaxValueDepth) {
            return fail(ErrorKind::Depth, "it nests more than " + std::to_string(kMaxValueDepth) +
                                              " deep (or holds itself), so it can't be shown");
        }
        if (!work(1 + out.size() / 4096) || !charge_format_growth(out)) return false;
    }
    switch (v.kind()) {
    case Kind::Unit: out += "()"; return true;
    case Kind::Bool: out += v.as_bool() ? "true" : "false"; return true;
    case Kind::Byte: out += std::to_string(v.as_byte()); return true;
    case Kind::Int: out += std::to_string(v.as_int()); return true;
    case Kind::Float: out += float_text(v.as_float()); return true;
    case Kind::Char:
        if (top_display) {
            mdtext::append_utf8(out, v.as_char());
        } else {
            out += '\'';
            if (v.as_char() == '\'') out += "\\'";
            else if (v.as_char() == '\\') out += "\\\\";
            else if (v.as_char() == '\n') out += "\\n";
            else mdtext::append_utf8(out, v.as_char());
            out += '\'';
        }
        return true;
    case Kind::String: {
        std::string_view s = as<StringObj>(v)->s;
        if (preview_cap_) s = s.substr(0, utf8_boundary_at_most(s, preview_cap_));
        else if (!work(s.size() / 64)) return false;
        if (top_display) out += s;
        else append_escaped_quoted(out, s, ControlEscape::Hex);
        return true;
    }
    case Kind::Bytes: {
        const auto& b = as<BytesObj>(v)->bytes;
        const std::size_t shown = preview_cap_ ? std::min(b.size(), preview_cap_) : b.size();
        out += 'b';
        // Every byte past ASCII is escaped too, so the text is UTF-8 whatever the bytes are.
        append_escaped_quoted(out, std::string_view(reinterpret_cast<const char*>(b.data()), shown),
                              ControlEscape::Hex, true);
        return true;
    }
    case Kind::Vec:
    case Kind::Tuple: {
        const auto& items = as<ListObj>(v)->items;
        bool vec = v.kind() == Kind::Vec;
        out += vec ? '[' : '(';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (preview_cap_ && out.size() >= preview_cap_) break;
            if (i) out += ", ";
            if (!format(items[i], false, out, depth + 1)) return false;
        }
        if (!vec && items.size() == 1) out += ',';
        out += vec ? ']' : ')';
        return true;
    }
    case Kind::Object: {
        out += "#{";
        bool first = true;
        for (const auto& [k, x] : as<ObjectObj>(v)->map) {
            if (preview_cap_ && out.size() >= preview_cap_) break;
            if (!first) out += ", ";
            first = false;
            std::string_view key = k;
            if (preview_cap_) key = key.substr(0, utf8_boundary_at_most(key, preview_cap_));
            append_escaped_quoted(out, key, ControlEscape::Hex);
            out += ": ";
            if (!format(x, false, out, depth + 1)) return false;
        }
        out += '}';
        return true;
    }
    case Kind::Option:
        if (v.is_none()) {
            out += "None";
            return true;
        }
        out += "Some(";
        if (!format(as<BoxObj>(v)->inner, false, out, depth + 1)) return false;
        out += ')';
        return true;
    case Kind::Result:
        out += as<BoxObj>(v)->ok ? "Ok(" : "Err(";
        if (!format(as<BoxObj>(v)->inner, false, out, depth + 1)) return false;
        out += ')';
        return true;
    case Kind::Range: {
        RangeObj* r = as<RangeObj>(v);
        if (r->has_start && !format(r->start, false, out, depth + 1)) return false;
        out += r->inclusive ? "..=" : "..";
        if (r->has_end && !format(r->end, false, out, depth + 1)) return false;
        return true;
    }
    case Kind::Function: {
        FunctionObj* f = as<FunctionObj>(v);
        out += "fn ";
        out += f->native ? context_->natives()[f->index].name : unit_->functions[f->index].name;
        return true;
    }
    case Kind::Iterator: out += "Iterator"; return true;
    case Kind::Variant: {
        if (top_display) {
            return fail(ErrorKind::Type, a_type(v) + " has no text form");
        }
        const HostType& t = context_->types()[v.variant_type()];
        out += t.path.back() + "::" + t.variants[v.variant_index()];
        return true;
    }
    case Kind::Host:
        if (top_display) return fail(ErrorKind::Type, a_type(v) + " has no text form");
        out += type_name(v);
        return true;
    }
    return true;
}

bool Vm::charge_format_growth(const std::string& out) {
    if (out.size() <= format_charged_) return true;
    if (!charge_memory(out.size() - format_charged_))
        return fail(ErrorKind::Allocation, "memory allowance exceeded: the value's text is too long to show");
    format_charged_ = out.size();
    return true;
}

bool Vm::format_charged(const Value& v, bool top_display, std::string& out) {
    const std::size_t before = out.size();
    const std::size_t saved = format_charged_;
    format_charged_ = before;
    bool ok = format(v, top_display, out, 0) && charge_format_growth(out);
    // The text is the caller's now: what it took is given back.
    credit_memory(format_charged_ - before);
    format_charged_ = saved;
    return ok;
}

bool Vm::display(const Value& v, std::string& out) { return format_charged(v, true, out); }
bool Vm::debug(const Value& v, std::string& out) { return format_charged(v, false, out); }

std::string Vm::preview(const Value& v) {
    std::string out;
    const std::size_t saved = std::exchange(preview_cap_, kPreviewBytes);
    format(v, false, out, 0);
    preview_cap_ = saved;
    return cut_for_message(out, kPreviewBytes);
}

std::string cut_for_message(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    return std::string(text.substr(0, utf8_boundary_at_most(text, limit))) + "\u2026";
}


}  // namespace tavrik::script
