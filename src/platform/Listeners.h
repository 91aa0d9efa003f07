#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

// What a listener holds while it listens: the listener is removed when its subscription goes
// (or is reset), and a subscription that outlives the list it came from does nothing. Either
// side may go first.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    ~Subscription() { reset(); }
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Stops listening now.
    void reset() {
        if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
    }
    bool active() const { return static_cast<bool>(cancel_); }

private:
    std::function<void()> cancel_;
};

// The listeners of one kind of notification of a source. Listeners are called in the order
// they were added. A listener removed while the list notifies (by itself or by another
// listener) is not called after its removal; one added while the list notifies is first
// called by the next notification.
template <class... Args>
class ListenerList {
public:
    using Listener = std::function<void(Args...)>;

    ListenerList() = default;
    ListenerList(const ListenerList&) = delete;
    ListenerList& operator=(const ListenerList&) = delete;

    [[nodiscard]] Subscription add(Listener listener) {
        auto slot = std::make_shared<Slot>(Slot{std::move(listener), true});
        state_->entries.push_back(slot);
        return Subscription([state = std::weak_ptr<State>(state_), raw = slot.get()] {
            if (const std::shared_ptr<State> s = state.lock()) s->remove(raw);
        });
    }

    void notify(Args... args) const {
        // The state and each slot are held for the call: a listener may remove any listener,
        // itself included, or let the source (and with it this list) go.
        const std::shared_ptr<State> state = state_;
        const std::size_t count = state->entries.size();
        // Removed entries are dropped when the outermost round ends, however it ends.
        struct Round {
            State& state;
            explicit Round(State& s) : state(s) { ++state.notifying; }
            ~Round() {
                if (--state.notifying == 0) state.compact();
            }
            Round(const Round&) = delete;
            Round& operator=(const Round&) = delete;
        } round(*state);
        for (std::size_t i = 0; i < count; ++i) {
            const std::shared_ptr<Slot> slot = state->entries[i];
            if (slot->active) slot->listener(args...);
        }
    }

private:
    struct Slot {
        Listener listener;
        bool active;
    };
    struct State {
        std::vector<std::shared_ptr<Slot>> entries;
        int notifying = 0;

        void remove(const Slot* raw) {
            for (const auto& slot : entries)
                if (slot.get() == raw) slot->active = false;
            if (notifying == 0) compact();
        }
        // Drops removed entries; never while notifying, so that positions stay put.
        void compact() {
            std::erase_if(entries, [](const std::shared_ptr<Slot>& slot) { return !slot->active; });
        }
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace platform
