#pragma once
// A non-owning link to a delegate that clears itself when the delegate goes. The
// delegate type offers `const DelegateLifetime &delegateLifetime() const`.
#include "platform/foundation/DelegateLifetime.h"

namespace orvane::platform {

template <class Delegate> class WeakDelegate {
public:
    void set(Delegate *delegate)
    {
        m_delegate = delegate;
        m_alive = delegate ? delegate->delegateLifetime().watch() : std::weak_ptr<const void>();
    }
    /// The delegate, or null when none was set or it has been destroyed.
    Delegate *get() const { return m_delegate && !m_alive.expired() ? m_delegate : nullptr; }

private:
    Delegate *m_delegate = nullptr;
    std::weak_ptr<const void> m_alive;
};

} // namespace orvane::platform
