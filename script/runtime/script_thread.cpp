#include "script/runtime/script_thread.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "shared/detached_threads.h"
#include "shared/utf8.h"

namespace tavrik::script {

namespace {

thread_local std::string this_thread_name;

struct ThreadArgs {
    // First, so it goes last: the program's end waits until everything else here is gone.
    DetachedThreadTicket counted;
    ScriptThreadParts parts;
    ScriptThreadBody body;
    std::string full_name;
};

void* script_thread_main(void* raw) {
    std::unique_ptr<ThreadArgs> args(static_cast<ThreadArgs*>(raw));
    this_thread_name = args->full_name;
    pthread_setname_np(pthread_self(), os_thread_name(args->full_name).c_str());
    ScriptThreadParts& parts = args->parts;
    guard_script_thread([&] { args->body(parts); },
                        [&](std::string reason) {
                            parts.requests.send(req::Stopped{std::move(reason)});
                            if (parts.waker) parts.waker();
                        });
    // Everything the thread was given goes here, on its own thread: the inbox first, so that
    // a script that said it stopped refuses new messages from then on.
    parts.inbox = Receiver<ScriptMessage>();
    args.reset();
    return nullptr;
}

template <typename M>
void send_message(const ScriptHandle& h, M message) {
    h.inbox.send(ScriptMessage(std::move(message)));
}

}  // namespace

void TimingTable::add(std::string_view name, double ms) { record_script_timing(rows, name, ms); }

std::string script_thread_name(std::string_view plugin_id) { return "plugin " + std::string(plugin_id); }

std::string os_thread_name(std::string_view full_name) {
    constexpr std::size_t kMost = 15;
    if (full_name.size() <= kMost) return std::string(full_name);
    std::size_t cut = kMost;
    // Never end inside a character: back off continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(full_name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(full_name.substr(0, cut));
}

const std::string& current_script_thread_name() { return this_thread_name; }

ScriptHandle& ScriptHandle::operator=(ScriptHandle&& other) noexcept {
    if (this != &other) {
        stop();
        inbox = std::move(other.inbox);
        requests = std::move(other.requests);
        answers = std::move(other.answers);
        plugin = std::move(other.plugin);
        status = std::move(other.status);
        thread = std::exchange(other.thread, std::nullopt);
    }
    return *this;
}

ScriptHandle::ScriptHandle(ScriptHandle&& other) noexcept
    : inbox(std::move(other.inbox)),
      requests(std::move(other.requests)),
      answers(std::move(other.answers)),
      plugin(std::move(other.plugin)),
      status(std::move(other.status)),
      thread(std::exchange(other.thread, std::nullopt)) {}

ScriptHandle::~ScriptHandle() { stop(); }

void ScriptHandle::stop() {
    inbox.send(msg::Stop{});
    inbox = Sender<ScriptMessage>();
    requests = Receiver<HostRequest>();
    answers = Sender<SerialAnswer>();
    status.reset();
    if (thread) {
        pthread_detach(*thread);
        thread.reset();
    }
}

ScriptHandle spawn_script_thread(ScriptStart start, Waker waker, ScriptThreadBody body, std::size_t stack_bytes) {
    auto [inbox_tx, inbox_rx] = make_channel<ScriptMessage>();
    auto [request_tx, request_rx] = make_channel<HostRequest>();
    auto [answer_tx, answer_rx] = make_channel<SerialAnswer>();
    auto status = std::make_shared<SharedStatus>();

    ScriptHandle handle;
    handle.plugin = start.manifest.id;
    handle.inbox = inbox_tx;
    handle.requests = std::move(request_rx);
    handle.answers = std::move(answer_tx);
    handle.status = status;

    auto args = std::make_unique<ThreadArgs>();
    args->full_name = script_thread_name(handle.plugin);
    args->parts = ScriptThreadParts{std::move(start), std::move(inbox_rx), std::move(inbox_tx), std::move(request_tx),
                                    std::move(answer_rx), std::move(waker), status};
    args->body = std::move(body);

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_t thread;
    int made = pthread_attr_setstacksize(&attr, stack_bytes);
    if (made == 0) made = pthread_create(&thread, &attr, script_thread_main, args.get());
    pthread_attr_destroy(&attr);
    if (made == 0) {
        args.release();  // the thread owns it now
        handle.thread = thread;
    }
    // A refused thread: its channel ends go with `args`, so sends fail and requests read closed.
    return handle;
}

void send_render(const ScriptHandle& h, Ticket ticket, std::string key, std::optional<msg::Render::Context> context) {
    send_message(h, msg::Render{ticket, std::move(key), std::move(context)});
}
void send_click(const ScriptHandle& h, std::string key, std::optional<std::string> target,
                std::optional<std::filesystem::path> path) {
    send_message(h, msg::Click{std::move(key), std::move(target), std::move(path)});
}
void send_change(const ScriptHandle& h, std::string key, std::optional<std::string> target, PlainData value,
                 std::optional<std::filesystem::path> path) {
    send_message(h, msg::Change{std::move(key), std::move(target), std::move(path), std::move(value)});
}
void send_suggest(const ScriptHandle& h, std::string key, std::optional<std::string> target, std::string text,
                  std::optional<std::filesystem::path> path) {
    send_message(h, msg::Suggest{std::move(key), std::move(target), std::move(text), std::move(path)});
}
void send_run_command(const ScriptHandle& h, std::string key) { send_message(h, msg::RunCommand{std::move(key)}); }
void send_heard(const ScriptHandle& h, std::string plugin, std::string name, PlainData value) {
    send_message(h, msg::Heard{std::move(plugin), std::move(name), std::move(value)});
}
void send_place_run(const ScriptHandle& h, std::string place, std::string key, PlainData value) {
    send_message(h, msg::Menu{std::move(place), std::move(key), std::move(value)});
}
void send_template_function(const ScriptHandle& h, std::uint64_t serial, std::string name, PlainData argument) {
    send_message(h, msg::TemplateFunction{std::move(name), std::move(argument), serial});
}
void send_card(const ScriptHandle& h, std::string kind, std::string place, std::filesystem::path path, Ticket ticket) {
    send_message(h, msg::Card{ticket, std::move(kind), std::move(place), std::move(path)});
}
void send_board_card(const ScriptHandle& h, std::string kind, std::optional<std::filesystem::path> board,
                     PlainData data, Ticket ticket) {
    send_message(h, msg::BoardCard{ticket, std::move(kind), std::move(board), std::move(data)});
}

void answer_ask(const ScriptHandle& h, std::uint64_t serial, AskAnswer answer) {
    h.answers.send(SerialAnswer(serial, std::move(answer)));
}

Sender<SerialAnswer> answer_sender(const ScriptHandle& h) { return h.answers; }

void answer_ask_via(const Sender<SerialAnswer>& sender, std::uint64_t serial, AskAnswer answer) {
    sender.send(SerialAnswer(serial, std::move(answer)));
}

}  // namespace tavrik::script
