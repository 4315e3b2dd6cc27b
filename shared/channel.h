#pragma once
// One channel type for every worker of the program: unbounded, any number of senders, one
// receiver. Sending never blocks. Each side sees the other go: a sender learns that the
// receiver is gone (its sends are dropped), and the receiver tells "nothing yet" from
// "every sender is gone and nothing is left". A one-shot form carries exactly one message.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace tavrik {

enum class RecvStatus : std::uint8_t {
    Value,         // a message was taken
    Empty,         // nothing yet; a sender is still there
    Disconnected,  // every sender is gone and nothing is left
};

template <typename T>
struct Received {
    RecvStatus status = RecvStatus::Empty;
    std::optional<T> value;

    bool has_value() const { return status == RecvStatus::Value; }
    bool disconnected() const { return status == RecvStatus::Disconnected; }
};

namespace channel_detail {

template <typename T>
struct State {
    std::mutex lock;
    std::condition_variable arrived;
    std::deque<T> queue;
    std::size_t senders = 1;
    bool receiver_alive = true;
};

}  // namespace channel_detail

template <typename T>
class Receiver;

template <typename T>
class Sender {
public:
    Sender() = default;
    Sender(const Sender& other) : state_(other.state_) { add_sender(); }
    Sender(Sender&& other) noexcept : state_(std::move(other.state_)) {}
    Sender& operator=(const Sender& other) {
        if (this != &other) {
            release();
            state_ = other.state_;
            add_sender();
        }
        return *this;
    }
    Sender& operator=(Sender&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    ~Sender() { release(); }

    // False (and the message dropped) when the receiver is gone.
    bool send(T message) const {
        if (!state_) return false;
        {
            std::lock_guard guard(state_->lock);
            if (!state_->receiver_alive) return false;
            state_->queue.push_back(std::move(message));
        }
        state_->arrived.notify_one();
        return true;
    }
    bool receiver_gone() const {
        if (!state_) return true;
        std::lock_guard guard(state_->lock);
        return !state_->receiver_alive;
    }
    explicit operator bool() const { return state_ != nullptr; }

private:
    template <typename U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel();

    explicit Sender(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
    void add_sender() {
        if (!state_) return;
        std::lock_guard guard(state_->lock);
        ++state_->senders;
    }
    void release() {
        if (!state_) return;
        bool last = false;
        {
            std::lock_guard guard(state_->lock);
            last = --state_->senders == 0;
        }
        if (last) state_->arrived.notify_all();
        state_.reset();
    }

    std::shared_ptr<channel_detail::State<T>> state_;
};

template <typename T>
class Receiver {
public:
    Receiver() = default;
    Receiver(Receiver&& other) noexcept : state_(std::move(other.state_)) {}
    Receiver& operator=(Receiver&& other) noexcept {
        if (this != &other) {
            release();
            state_ = std::move(other.state_);
        }
        return *this;
    }
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;
    ~Receiver() { release(); }

    // Never blocks.
    Received<T> try_recv() {
        if (!state_) return {RecvStatus::Disconnected, std::nullopt};
        std::lock_guard guard(state_->lock);
        return take_locked();
    }
    // Waits until a message arrives or every sender is gone.
    Received<T> recv() {
        if (!state_) return {RecvStatus::Disconnected, std::nullopt};
        std::unique_lock guard(state_->lock);
        state_->arrived.wait(guard, [&] { return !state_->queue.empty() || state_->senders == 0; });
        return take_locked();
    }
    // Waits at most `timeout`; Empty when it passed with nothing.
    template <typename Rep, typename Period>
    Received<T> recv_for(std::chrono::duration<Rep, Period> timeout) {
        if (!state_) return {RecvStatus::Disconnected, std::nullopt};
        std::unique_lock guard(state_->lock);
        state_->arrived.wait_for(guard, timeout, [&] { return !state_->queue.empty() || state_->senders == 0; });
        return take_locked();
    }
    explicit operator bool() const { return state_ != nullptr; }

private:
    template <typename U>
    friend std::pair<Sender<U>, Receiver<U>> make_channel();

    explicit Receiver(std::shared_ptr<channel_detail::State<T>> state) : state_(std::move(state)) {}
    Received<T> take_locked() {
        if (!state_->queue.empty()) {
            Received<T> out{RecvStatus::Value, std::move(state_->queue.front())};
            state_->queue.pop_front();
            return out;
        }
        return {state_->senders == 0 ? RecvStatus::Disconnected : RecvStatus::Empty, std::nullopt};
    }
    void release() {
        if (!state_) return;
        std::deque<T> dropped;
        {
            std::lock_guard guard(state_->lock);
            state_->receiver_alive = false;
            dropped.swap(state_->queue);
        }
        state_.reset();
    }

    std::shared_ptr<channel_detail::State<T>> state_;
};

template <typename T>
std::pair<Sender<T>, Receiver<T>> make_channel() {
    auto state = std::make_shared<channel_detail::State<T>>();
    return {Sender<T>(state), Receiver<T>(state)};
}

// Exactly one message: sending uses the sender up.
template <typename T>
class OneshotSender {
public:
    OneshotSender() = default;
    explicit OneshotSender(Sender<T> sender) : sender_(std::move(sender)) {}
    OneshotSender(OneshotSender&&) noexcept = default;
    OneshotSender& operator=(OneshotSender&&) noexcept = default;
    OneshotSender(const OneshotSender&) = delete;
    OneshotSender& operator=(const OneshotSender&) = delete;

    // False when the receiver is gone or the message was sent already.
    bool send(T message) {
        Sender<T> once = std::move(sender_);
        return once.send(std::move(message));
    }
    bool receiver_gone() const { return sender_.receiver_gone(); }

private:
    Sender<T> sender_;
};

template <typename T>
using OneshotReceiver = Receiver<T>;

template <typename T>
std::pair<OneshotSender<T>, OneshotReceiver<T>> make_oneshot() {
    auto [tx, rx] = make_channel<T>();
    return {OneshotSender<T>(std::move(tx)), std::move(rx)};
}

}  // namespace tavrik
