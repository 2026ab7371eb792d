#pragma once
// The document's part of the print panel: two on/off choices, printing a header
// and footer with the page numbers, and rewrapping the text to the width of the
// page. The header-and-footer choice lives in the print information the panel
// works on (its represented object); the rewrap choice here. Both start from
// the user defaults "NumberPagesWhenPrinting" and "WrapToFitWhenPrinting"
// (absent means off), which are only read. The panel lists a summary of the
// choices and redraws its preview when either changes.
#include "platform/documents/PrintInfo.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>

class QCheckBox;
class QWidget;

namespace orvane {

namespace platform {
class UserDefaults;
}

class PrintPanelAccessoryController : public QObject {
    Q_OBJECT
public:
    static inline const QString NumberPagesWhenPrintingKey = QStringLiteral("NumberPagesWhenPrinting");
    static inline const QString WrapToFitWhenPrintingKey = QStringLiteral("WrapToFitWhenPrinting");
    /// The keys of one summary item.
    static inline const QString SummaryItemNameKey = QStringLiteral("name");
    static inline const QString SummaryItemDescriptionKey = QStringLiteral("description");

    /// Reads its starting choices from `defaults` (the standard domain when null).
    explicit PrintPanelAccessoryController(platform::UserDefaults *defaults = nullptr, QObject *parent = nullptr);
    ~PrintPanelAccessoryController() override;

    /// The two on/off controls, made on first use. The panel showing it may own it.
    QWidget *view();

    platform::PrintInfo *representedObject() const { return m_printInfo; }
    /// Keeps `printInfo` (not owned), then takes the starting choices from the defaults.
    void setRepresentedObject(platform::PrintInfo *printInfo);

    /// The header-and-footer entry of the print information (off without one).
    bool pageNumbering() const;
    void setPageNumbering(bool numbering);
    bool wrappingToFit() const { return m_wrappingToFit; }
    void setWrappingToFit(bool wrapping);
    bool showsWrappingToFit() const { return m_showsWrappingToFit; }
    void setShowsWrappingToFit(bool shows);

    /// The controls' actions: the choice follows the control's state.
    void changePageNumbering(QCheckBox *sender);
    void changeWrappingToFit(QCheckBox *sender);

    /// The properties the preview depends on.
    static QStringList keyPathsForValuesAffectingPreview();
    /// "Header and Footer" with "On"/"Off", then, when the rewrap choice is shown,
    /// "Rewrap to fit page" with "On"/"Off" (all localized).
    QList<QVariantMap> localizedSummaryItems() const;

signals:
    /// A property named by keyPathsForValuesAffectingPreview changed.
    void previewAffectingValueChanged(const QString &keyPath);

private:
    void updateControls();

    platform::UserDefaults *m_defaults;
    platform::PrintInfo *m_printInfo = nullptr;
    bool m_showsWrappingToFit = false;
    bool m_wrappingToFit = false;
    QPointer<QWidget> m_view;
    QPointer<QCheckBox> m_pageNumberingBox;
    QPointer<QCheckBox> m_wrappingBox;
};

} // namespace orvane
