#include "platform/NotificationCenter.h"

#include <utility>

namespace platform {

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

NotificationCenter::Token NotificationCenter::addObserver(const std::string& name, const void* object,
                                                          Observer observer) {
    Token t = next_++;
    entries_.emplace_hint(entries_.end(), t, Entry{name, object, std::move(observer)});
    return t;
}

void NotificationCenter::removeObserver(Token token) { entries_.erase(token); }

void NotificationCenter::post(const Notification& n) {
    // Observers may add or remove observers while being called: work on a snapshot of the
    // tokens and look each one up again before calling it.
    std::vector<Token> tokens;
    for (const auto& [t, e] : entries_)
        if (e.name == n.name && (!e.object || e.object == n.object)) tokens.push_back(t);
    for (Token t : tokens) {
        const auto it = entries_.find(t);
        if (it == entries_.end()) continue;
        Observer copy = it->second.observer;
        copy(n);
    }
}

void NotificationCenter::post(const std::string& name, const void* object, std::map<std::string, std::any> userInfo) {
    post(Notification{name, object, std::move(userInfo)});
}

} // namespace platform
