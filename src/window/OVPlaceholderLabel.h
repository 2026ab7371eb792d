#pragma once
// A label laid over another view (a hint over an empty text, say) that lets every
// click through to the views beneath it.
#include <QLabel>

namespace orvane {

class OVPlaceholderLabel : public QLabel {
    Q_OBJECT
public:
    explicit OVPlaceholderLabel(QWidget *parent = nullptr);
    explicit OVPlaceholderLabel(const QString &text, QWidget *parent = nullptr);
};

} // namespace orvane
