#pragma once
// Answers modal alerts from a script and records what was asked.
#include "support/widgets/AlertRunner.h"

#include <QList>

#include <functional>

namespace orvane::test {

class ScriptedAlerts final : public AlertRunner {
public:
    /// The answers to the next alerts, in order; with none left, -1 (closed).
    QList<int> answers;
    /// What was asked, in order.
    QList<Alert> asked;
    /// Runs while an alert is "shown" (tests look at the state then).
    std::function<void(const Alert &alert)> whileShown;

    int run(QWidget *, const Alert &alert) override
    {
        asked << alert;
        if (whileShown)
            whileShown(alert);
        return answers.isEmpty() ? -1 : answers.takeFirst();
    }
    QStringList identifiers() const
    {
        QStringList names;
        for (const Alert &alert : asked)
            names << alert.identifier;
        return names;
    }
};

} // namespace orvane::test
