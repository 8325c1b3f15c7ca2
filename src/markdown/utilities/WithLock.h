#pragma once

#include <mutex>
#include <utility>

namespace vontel::markdown {

// One value whose every read and write takes the holder's own recursive lock.
template <typename T>
class WithLock {
public:
    explicit WithLock(T value) : m_value(std::move(value)) {}

    T get() const {
        std::lock_guard lock(m_lock);
        return m_value;
    }

    void set(T value) {
        std::lock_guard lock(m_lock);
        m_value = std::move(value);
    }

private:
    T m_value;
    mutable std::recursive_mutex m_lock;
};

}  // namespace vontel::markdown
