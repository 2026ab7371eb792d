#pragma once
// Small helpers shared by the tests.
#include <QByteArray>
#include <QString>

#include <functional>

namespace orvane::test {

/// Path of a file under tests/data.
QString dataPath(const QString &relative);

/// Whole contents of a file (empty when it cannot be read).
QByteArray readFile(const QString &path);

/// Runs pending queued calls and timers that are due, as one turn of the event loop.
void drainEvents();

/// Turns the event loop until `condition` holds or `timeoutMs` have passed;
/// whether it holds in the end.
bool runUntil(const std::function<bool()> &condition, int timeoutMs = 5000);

} // namespace orvane::test
