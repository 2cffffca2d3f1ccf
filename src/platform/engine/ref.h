#pragma once

#include <memory>

namespace engine {

// A weak reference to a scene object or component. It reads as null once the
// target has been destroyed, so game code never holds a dangling pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& p) : p_(p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : p_(o.weak()) {}
    // From a live raw pointer (objects and components derive from enable_shared_from_this).
    Ref(T* raw) {
        if (raw) p_ = std::static_pointer_cast<T>(raw->shared_from_this());
    }

    T* get() const { return p_.lock().get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return !p_.expired(); }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    void reset() { p_.reset(); }
    const std::weak_ptr<T>& weak() const { return p_; }

private:
    std::weak_ptr<T> p_;
};

} // namespace engine
