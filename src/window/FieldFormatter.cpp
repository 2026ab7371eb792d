/*
 * Limits the length of a line edit's text through Qt's validator hook. attachTo installs the
 * formatter and records the field's text and selection after every change. When Qt validates an
 * edit, the recorded state is therefore the one before it. validate passes both states to
 * checkPartialString and writes any replacement back.
 */
#include "window/FieldFormatter.h"

#include <QLineEdit>

namespace orvane {

using platform::Range;

FieldFormatter::FieldFormatter(QObject *parent) : QValidator(parent) {}

FieldFormatter::Verdict FieldFormatter::lengthStep(QString &partial, Range &selection, const QString &original,
                                                   Range originalSelection, uint64_t cap)
{
    if (uint64_t(partial.size()) <= cap)
        return Verdict::Accepted;
    // A field already at or over the cap with only a caret refuses the edit outright; otherwise
    // the text is cut to fit.
    if (uint64_t(original.size()) >= cap && originalSelection.length == 0)
        return Verdict::Refused;
    partial.truncate(qsizetype(cap));
    // With cap 5, prior text "abc" and a paste giving "abcdefg" with the caret at 7, the text
    // becomes "abcde" and the selection {5, 0}.
    if (selection.location + selection.length > cap) {
        const uint64_t location = std::min(selection.location, cap);
        selection = Range{location, cap > selection.location ? cap - selection.location : 0};
    }
    return Verdict::Replaced;
}

void FieldFormatter::attachTo(QLineEdit *field)
{
    if (m_field)
        disconnect(m_field, nullptr, this, nullptr);
    m_field = field;
    if (!field)
        return;
    field->setValidator(this);
    // The state after each change is the state before the next edit.
    connect(field, &QLineEdit::textChanged, this, &FieldFormatter::noteFieldState);
    connect(field, &QLineEdit::cursorPositionChanged, this, &FieldFormatter::noteFieldState);
    connect(field, &QLineEdit::selectionChanged, this, &FieldFormatter::noteFieldState);
    noteFieldState();
}

void FieldFormatter::noteFieldState()
{
    if (!m_field)
        return;
    m_fieldText = m_field->text();
    m_fieldSelection = m_field->hasSelectedText()
                           ? Range{uint64_t(m_field->selectionStart()), uint64_t(m_field->selectionLength())}
                           : Range{uint64_t(m_field->cursorPosition()), 0};
}

QValidator::State FieldFormatter::validate(QString &input, int &pos) const
{
    QString partial = input;
    Range selection{uint64_t(std::max(pos, 0)), 0};
    switch (checkPartialString(partial, selection, m_fieldText, m_fieldSelection)) {
    case Verdict::Accepted:
        return Acceptable;
    case Verdict::Refused:
        return Invalid;
    case Verdict::Replaced:
        input = partial;
        // The caret goes to the end of the returned selection, clamped to the new text's length.
        pos = int(std::min<uint64_t>(selection.location + selection.length, uint64_t(partial.size())));
        return Acceptable;
    }
    // Reached only for a verdict outside the three listed.
    return Invalid;
}

} // namespace orvane
