#pragma once
// A stepper: two small arrow buttons that step an integer value up or down
// within a range. valueChanged is emitted for the user's steps only; setValue
// and setRange clamp quietly.
#include <QWidget>

class QToolButton;

namespace orvane::platform {

class Stepper : public QWidget {
    Q_OBJECT
public:
    explicit Stepper(QWidget *parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    /// A maximum below the minimum is raised to it.
    void setRange(int minimum, int maximum);
    int increment() const { return m_increment; }
    void setIncrement(int increment) { m_increment = increment > 0 ? increment : 1; }

    /// One step as the user would make it.
    void stepUp();
    void stepDown();

signals:
    void valueChanged(int value);

protected:
    void changeEvent(QEvent *event) override;

private:
    void step(int direction);
    void updateButtons();

    QToolButton *m_up;
    QToolButton *m_down;
    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_increment = 1;
};

} // namespace orvane::platform
