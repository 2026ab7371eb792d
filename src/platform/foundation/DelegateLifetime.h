#pragma once
// A mark of an object's life that others can watch without owning the object: a
// delegate interface holds one, and whoever keeps a non-owning link to the
// delegate (WeakDelegate) sees the link cleared when the delegate is destroyed.
// A copy is a new life of its own.
#include <memory>

namespace orvane::platform {

class DelegateLifetime {
public:
    DelegateLifetime() = default;
    DelegateLifetime(const DelegateLifetime &) {}
    DelegateLifetime &operator=(const DelegateLifetime &) { return *this; }

    /// Expires when this object is destroyed.
    std::weak_ptr<const void> watch() const { return m_alive; }

private:
    std::shared_ptr<const char> m_alive = std::make_shared<const char>('\0');
};

} // namespace orvane::platform
