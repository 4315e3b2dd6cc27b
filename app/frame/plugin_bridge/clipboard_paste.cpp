#include "app/frame/plugin_bridge/clipboard_paste.h"

#include <memory>
#include <string>
#include <utility>

#include "app/plugins/plugin_table.h"
#include "app/process/jobs/named_thread.h"
#include "app/process/record/app.h"

namespace tavrik {

bool start_paste_ask(App& app, std::string_view plugin, const script::AppAsk& question, std::uint64_t serial) {
    if (!std::holds_alternative<script::ask::Paste>(question)) return false;
    PluginTable& table = plugin_table(app);
    Sender<ClipboardRead> done = table.clipboard_reads.first;
    ClipboardRead read{std::string(plugin), serial, make_error("there's no clipboard")};
    if (!app.clipboard) {
        done.send(std::move(read));
        return true;
    }
    auto body = [clipboard = app.clipboard, waker = app.waker, done, read]() mutable {
        read.text = clipboard->read();
        done.send(std::move(read));
        if (waker) waker->wake();
    };
    if (!start_named_thread("plugin paste", std::move(body))) {
        read.text = make_error("no worker could be started to read it");
        done.send(std::move(read));
    }
    return true;
}

}  // namespace tavrik
