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
    entries_.emplace_hint(entries_.end(), t, std::make_shared<Entry>(Entry{name, object, std::move(observer)}));
    return t;
}

void NotificationCenter::removeObserver(Token token) {
    const auto it = entries_.find(token);
    if (it == entries_.end()) return;
    it->second->removed = true;
    entries_.erase(it);
}

void NotificationCenter::post(const Notification& n) {
    // Observers may add or remove observers while being called: work on the entries that
    // matched when the post began, held here, and pass over those removed since. A post costs
    // as many steps as there are observers, however many rows a window holds.
    std::vector<std::shared_ptr<Entry>> matching;
    for (const auto& [token, entry] : entries_)
        if (entry->name == n.name && (!entry->object || entry->object == n.object)) matching.push_back(entry);
    for (const std::shared_ptr<Entry>& entry : matching)
        if (!entry->removed) entry->observer(n);
}

void NotificationCenter::post(const std::string& name, const void* object, std::map<std::string, std::any> userInfo) {
    post(Notification{name, object, std::move(userInfo)});
}

} // namespace platform
