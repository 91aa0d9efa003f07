#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Posting and observing notifications by name. An observer registered with an object receives
// only notifications posted with that object; one registered with no object receives them all.
struct Notification {
    std::string name;
    const void* object = nullptr;
    std::map<std::string, std::any> userInfo;
};

class NotificationCenter {
public:
    using Observer = std::function<void(const Notification&)>;
    using Token = std::uint64_t;

    static NotificationCenter& defaultCenter();

    Token addObserver(const std::string& name, const void* object, Observer observer);
    void removeObserver(Token token);
    void post(const Notification& notification);
    void post(const std::string& name, const void* object, std::map<std::string, std::any> userInfo = {});

private:
    struct Entry {
        std::string name;
        const void* object;
        Observer observer;
        bool removed = false;  // set when removed, so that a post under way passes over it
    };
    // By token, so in the order of registration; a row of a long list removes its observer
    // without the others moving. Shared, so that a post holds the entries it calls while their
    // observers add or remove others.
    std::map<Token, std::shared_ptr<Entry>> entries_;
    Token next_ = 1;
};

} // namespace platform
