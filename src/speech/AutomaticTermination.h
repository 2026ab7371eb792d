#pragma once
// Whether the process may be ended by the system while idle: work that must not
// be cut short (reading aloud) disables it with a reason and enables it again
// when done. The desktop side consults it before it lets the session end the
// process quietly. Main thread only.
#include <QString>
#include <QStringList>

namespace orvane {

class AutomaticTermination {
public:
    AutomaticTermination() = delete;

    /// Adds one hold with that reason.
    static void disable(const QString &reason);
    /// Removes one hold with that reason; nothing happens when there is none.
    static void enable(const QString &reason);
    /// True while any hold is in place.
    static bool isDisabled();
    /// The reasons of the holds in place, one entry per hold.
    static QStringList reasons();
};

} // namespace orvane
