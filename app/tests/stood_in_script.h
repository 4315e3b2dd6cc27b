#pragma once
// A running plugin script stood in for by its channels: what it would queue goes in through
// `requests`, what the application sends it comes out of `inbox` and `answers`.

#include <string>
#include <utility>
#include <vector>

#include "app/plugins/plugin_table.h"
#include "shared/channel.h"

namespace tavrik {

struct StoodInScript {
    Sender<script::HostRequest> requests;
    Receiver<script::ScriptMessage> inbox;
    Receiver<script::SerialAnswer> answers;

    std::vector<script::ScriptMessage> take_messages() {
        std::vector<script::ScriptMessage> out;
        for (auto got = inbox.try_recv(); got.has_value(); got = inbox.try_recv()) out.push_back(std::move(*got.value));
        return out;
    }
    std::vector<script::SerialAnswer> take_answers() {
        std::vector<script::SerialAnswer> out;
        for (auto got = answers.try_recv(); got.has_value(); got = answers.try_recv()) out.push_back(std::move(*got.value));
        return out;
    }
};

// The plugin's script in the table as running, in place of any it had.
inline StoodInScript stand_in_script(PluginTable& table, const std::string& id) {
    auto [request_tx, request_rx] = make_channel<script::HostRequest>();
    auto [inbox_tx, inbox_rx] = make_channel<script::ScriptMessage>();
    auto [answer_tx, answer_rx] = make_channel<script::SerialAnswer>();
    RunningScript running;
    running.handle.requests = std::move(request_rx);
    running.handle.inbox = std::move(inbox_tx);
    running.handle.answers = std::move(answer_tx);
    running.handle.plugin = id;
    running.events_key = id;
    table.running_scripts.insert_or_assign(id, std::move(running));
    return StoodInScript{std::move(request_tx), std::move(inbox_rx), std::move(answer_rx)};
}

}  // namespace tavrik
