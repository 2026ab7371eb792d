#pragma once
// The common part of the text-field formatters: a QValidator that checks each edit
// of a QLineEdit against the text and selection the field had before it, as a
// formatter does. An edit is accepted, replaced (the field shows the formatter's
// text and selection instead) or refused (the field keeps its text).
//
// A QValidator only sees the proposed text and cursor, so the formatter follows the
// field it is attached to (attachTo) to know the text and selection before each edit.
#include "platform/foundation/Range.h"

#include <QPointer>
#include <QValidator>
#include <cstdint>

class QLineEdit;

namespace orvane {

class FieldFormatter : public QValidator {
    Q_OBJECT
public:
    enum class Verdict { Accepted, Replaced, Refused };
    static constexpr uint64_t DefaultMaximumTextLength = 2147483646; // 0x7FFFFFFE

    explicit FieldFormatter(QObject *parent = nullptr);

    uint64_t maximumTextLength() const { return m_maximumTextLength; }
    void setMaximumTextLength(uint64_t length) { m_maximumTextLength = length; }

    /// Checks the proposed text `partial` with the proposed selection (both may be
    /// replaced) against the text and selection before the edit.
    virtual Verdict checkPartialString(QString &partial, platform::Range &proposedSelection, const QString &original,
                                       platform::Range originalSelection) const = 0;

    /// The length step with the cap `cap`: a text no longer than the cap is
    /// accepted; a longer one is cut to the cap (the selection clamped to it) when
    /// the text before the edit was shorter than the cap or had a selection;
    /// otherwise the edit is refused and `partial` and `selection` are left as they are.
    static Verdict lengthStep(QString &partial, platform::Range &selection, const QString &original,
                              platform::Range originalSelection, uint64_t cap);

    /// Becomes `field`'s validator and follows its text and selection.
    void attachTo(QLineEdit *field);

    /// The field's edit: accepted and replaced edits are Acceptable (a replacement
    /// changes `input` and `pos`), a refused edit is Invalid.
    State validate(QString &input, int &pos) const override;

private:
    void noteFieldState();

    uint64_t m_maximumTextLength = DefaultMaximumTextLength;
    QPointer<QLineEdit> m_field;
    QString m_fieldText;
    platform::Range m_fieldSelection{0, 0};
};

} // namespace orvane
