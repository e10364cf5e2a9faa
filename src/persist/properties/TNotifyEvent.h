#pragma once
// An event slot: a handler attached to an object, known by the component that owns the
// handler and the handler's name, so that property streaming can tell whose it is.
#include <functional>
#include <string>

class TComponent;

struct TNotifyEvent {
    const TComponent* HandlerOwner = nullptr;
    std::string HandlerName;
    std::function<void()> Handler;

    explicit operator bool() const { return static_cast<bool>(Handler); }
    void operator()() const {
        if (Handler)
            Handler();
    }
};
