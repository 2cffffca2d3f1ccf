#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace ads {

// A list of handlers told about one kind of ad event, in the order they were
// added. Raising is safe against handlers that add or remove handlers (an
// added one is first called at the next raise, a removed one is not called
// again) and against a handler that destroys the event's owner.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = std::uint64_t; // 0 is never a valid token

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event() { *alive_ = false; }

    // Adds a handler and returns the token that removes it; an empty handler
    // is not added and gives 0.
    Token add(Handler handler) {
        if (!handler) return 0;
        entries_.push_back({++lastToken_, std::make_shared<Handler>(std::move(handler))});
        return lastToken_;
    }

    bool remove(Token token) {
        const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == token; });
        if (it == entries_.end()) return false;
        entries_.erase(it);
        return true;
    }

    void clear() { entries_.clear(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    bool contains(Token token) const {
        return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.token == token; });
    }

    void raise(Args... args) {
        const std::shared_ptr<bool> alive = alive_;
        const std::vector<Entry> snapshot = entries_;
        for (const Entry& entry : snapshot) {
            if (!*alive) return;
            if (contains(entry.token)) (*entry.handler)(args...);
        }
    }

private:
    struct Entry {
        Token token;
        std::shared_ptr<Handler> handler;
    };
    std::vector<Entry> entries_;
    Token lastToken_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace ads
