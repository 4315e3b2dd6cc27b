#include "script/api/icon_notice_modules.h"

#include <string>

#include "core/view_data/drawing.h"
#include "script/api/api_support.h"
#include "script/api/install_api.h"
#include "script/plain_data.h"
#include "script/runtime/host_requests.h"
#include "script/runtime/script_host.h"

namespace tavrik::script::api {

namespace {

Result<void> check_declared(std::string_view name) {
    if (with_host([&](ScriptHost& h) { return declares_icon(h, name); })) return {};
    return make_error("its manifest has no icon " + curly(name) + " for its script to draw ([[icons]] without a file)");
}

NativeFunction set_fn() {
    return module_fn("set", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view name;
        if (!vm.arg_string(args, 0, name)) return false;
        if (!raise_if(vm, check_declared(name))) return false;
        const Kind kind = args[1].kind();
        if (kind != Kind::String && kind != Kind::Bytes)
            return raise(vm, "an icon is drawn from SVG text, or an image's bytes");
        Result<std::string> picture = bytes_from_value(args[1], "an icon");
        if (!picture) return raise(vm, "an icon is drawn from SVG text, or an image's bytes");
        if (picture->size() > kMaxIconPictureBytes) return raise(vm, "an icon's image is at most 256 KB");
        queue_request(req::SetIcon{std::string(name), std::move(*picture), kind == Kind::String});
        return nothing(out);
    });
}

NativeFunction draw_fn() {
    return module_fn("draw", 2, [](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view name;
        if (!vm.arg_string(args, 0, name)) return false;
        if (!raise_if(vm, check_declared(name))) return false;
        Result<PlainData> shapes = value_to_data(vm, args[1]);
        if (!shapes) return raise(vm, shapes.error());
        if (Result<std::vector<view_data::Shape>> drawing = view_data::parse_drawing(*shapes); !drawing)
            return raise(vm, "icon " + curly(name) + ": " + drawing.error());
        queue_request(req::DrawIcon{std::string(name), std::move(*shapes)});
        return nothing(out);
    });
}

LogLevelCode log_level(NoticeKind kind) {
    switch (kind) {
    case NoticeKind::Info:
    case NoticeKind::Success: return LogLevelCode::Info;
    case NoticeKind::Warning: return LogLevelCode::Warn;
    case NoticeKind::Error: return LogLevelCode::Error;
    }
    return LogLevelCode::Info;
}

NativeFunction notice_fn(const char* name, NoticeKind kind) {
    return module_fn(name, 1, [kind](Vm& vm, std::span<Value> args, Value& out) {
        std::string_view text;
        if (!vm.arg_string(args, 0, text)) return false;
        // A script that posts too many in a while has the rest written to its log instead,
        // with one line saying so, so that a loop can't bury the window in notices.
        enum class Goes { Notice, FirstToLog, ToLog };
        Goes goes = with_host([](ScriptHost& h) {
            if (note_notice_posted(h, h.services.clock())) {
                h.notices_flooding = false;
                return Goes::Notice;
            }
            if (h.notices_flooding) return Goes::ToLog;
            h.notices_flooding = true;
            return Goes::FirstToLog;
        });
        if (goes == Goes::Notice) {
            queue_request(req::PostNotice{std::string(text), kind});
            return nothing(out);
        }
        if (goes == Goes::FirstToLog)
            queue_request(req::LogLine{"it posts too many notices: at most " + std::to_string(kMaxNoticesPerWindow) +
                                           " in " + std::to_string(kNoticeWindow.count()) +
                                           " seconds, the rest go to its log",
                                       LogLevelCode::Warn});
        queue_request(req::LogLine{std::string(text), log_level(kind)});
        return nothing(out);
    });
}

}  // namespace

Result<void> install_icons_module(Module& module) { return add_functions(module, {set_fn(), draw_fn()}); }

Result<void> install_notices_module(Module& module, const PermissionSet&) {
    return add_functions(module, {notice_fn("info", NoticeKind::Info), notice_fn("success", NoticeKind::Success),
                                  notice_fn("warn", NoticeKind::Warning), notice_fn("error", NoticeKind::Error)});
}

}  // namespace tavrik::script::api
