/*
 * Builds the two checkboxes of the print panel and keeps them in step with the print information
 * and the rewrap flag. The header-and-footer choice is stored in the dictionary of the print
 * information passed to setRepresentedObject; the rewrap choice is stored in m_wrappingToFit. Each
 * setter refreshes the checkboxes through updateControls and emits previewAffectingValueChanged
 * when the value changes. setRepresentedObject must come first, because setPageNumbering does
 * nothing without print information. Checkbox clicks go back through changePageNumbering and
 * changeWrappingToFit to the same setters, so the controls and the stored values agree.
 */
#include "window/PrintPanelAccessoryController.h"

#include "platform/foundation/Localization.h"
#include "platform/foundation/UserDefaults.h"

#include <QCheckBox>
#include <QVBoxLayout>
#include <QWidget>

namespace orvane {

using platform::localized;
using platform::PrintInfo;

PrintPanelAccessoryController::PrintPanelAccessoryController(platform::UserDefaults *defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults ? defaults : &platform::UserDefaults::standard())
{
}

PrintPanelAccessoryController::~PrintPanelAccessoryController()
{
    // A panel that took the view deletes it with itself; one never shown is ours.
    if (m_view && !m_view->parent())
        delete m_view.data();
}

QWidget *PrintPanelAccessoryController::view()
{
    // The widget is built once and the same one is returned afterwards.
    if (m_view)
        return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("PrintPanelAccessory"));
    m_view->setWindowTitle(localized(QStringLiteral("PrintPanelAccessoryTitle")));
    auto *layout = new QVBoxLayout(m_view);
    m_pageNumberingBox = new QCheckBox(localized(QStringLiteral("Header and Footer")), m_view);
    m_pageNumberingBox->setObjectName(QStringLiteral("pageNumberingCheckBox"));
    m_wrappingBox = new QCheckBox(localized(QStringLiteral("Rewrap to fit page")), m_view);
    m_wrappingBox->setObjectName(QStringLiteral("wrappingToFitCheckBox"));
    layout->addWidget(m_pageNumberingBox);
    layout->addWidget(m_wrappingBox);
    layout->addStretch();
    // clicked fires only on user action, not on setChecked, so updateControls does not loop back
    // into the setters.
    connect(m_pageNumberingBox, &QCheckBox::clicked, this, [this] { changePageNumbering(m_pageNumberingBox); });
    connect(m_wrappingBox, &QCheckBox::clicked, this, [this] { changeWrappingToFit(m_wrappingBox); });
    // Values set before the view existed show up in the new checkboxes.
    updateControls();
    return m_view;
}

void PrintPanelAccessoryController::setRepresentedObject(PrintInfo *printInfo)
{
    // The print information is stored before the setters run, so setPageNumbering has a target;
    // the defaults then overwrite any choice it already held.
    m_printInfo = printInfo;
    setPageNumbering(m_defaults->boolForKey(NumberPagesWhenPrintingKey));
    setWrappingToFit(m_defaults->boolForKey(WrapToFitWhenPrintingKey));
    updateControls();
}

bool PrintPanelAccessoryController::pageNumbering() const
{
    // The stored entry is turned into a bool by boolFromValue; with no print information the
    // answer is false.
    return m_printInfo && platform::UserDefaults::boolFromValue(m_printInfo->dictionary().value(PrintInfo::HeaderAndFooterKey));
}

void PrintPanelAccessoryController::setPageNumbering(bool numbering)
{
    if (!m_printInfo)
        return;
    // The old value is read before the insert, so the signal only fires on a change, but the entry
    // is written either way.
    const bool changed = pageNumbering() != numbering;
    m_printInfo->dictionary().insert(PrintInfo::HeaderAndFooterKey, numbering);
    updateControls();
    if (changed)
        emit previewAffectingValueChanged(QStringLiteral("pageNumbering"));
}

void PrintPanelAccessoryController::setWrappingToFit(bool wrapping)
{
    // An unchanged value neither refreshes the controls nor signals the preview.
    if (m_wrappingToFit == wrapping)
        return;
    m_wrappingToFit = wrapping;
    updateControls();
    emit previewAffectingValueChanged(QStringLiteral("wrappingToFit"));
}

void PrintPanelAccessoryController::setShowsWrappingToFit(bool shows)
{
    // Only the checkbox's visibility and the summary change; the rewrap value itself is kept.
    m_showsWrappingToFit = shows;
    updateControls();
}

void PrintPanelAccessoryController::changePageNumbering(QCheckBox *sender)
{
    // A null sender turns the choice off; a partially checked box counts as on.
    setPageNumbering(sender && sender->checkState() != Qt::Unchecked);
}

void PrintPanelAccessoryController::changeWrappingToFit(QCheckBox *sender)
{
    setWrappingToFit(sender && sender->checkState() != Qt::Unchecked);
}

QStringList PrintPanelAccessoryController::keyPathsForValuesAffectingPreview()
{
    return {QStringLiteral("pageNumbering"), QStringLiteral("wrappingToFit")};
}

QList<QVariantMap> PrintPanelAccessoryController::localizedSummaryItems() const
{
    auto item = [](const char *name, bool on) {
        return QVariantMap{{SummaryItemNameKey, localized(QString::fromLatin1(name))},
                           {SummaryItemDescriptionKey, localized(on ? QStringLiteral("On") : QStringLiteral("Off"))}};
    };
    QList<QVariantMap> items{item("Header and Footer", pageNumbering())};
    // The summary has two items when the rewrap choice is shown, otherwise only the
    // header-and-footer item.
    if (m_showsWrappingToFit)
        items << item("Rewrap to fit page", m_wrappingToFit);
    return items;
}

void PrintPanelAccessoryController::updateControls()
{
    // Before view() builds them, the checkbox pointers are null and only the stored values change.
    if (m_pageNumberingBox)
        m_pageNumberingBox->setChecked(pageNumbering());
    if (m_wrappingBox) {
        m_wrappingBox->setChecked(m_wrappingToFit);
        m_wrappingBox->setVisible(m_showsWrappingToFit);
    }
}

} // namespace orvane
