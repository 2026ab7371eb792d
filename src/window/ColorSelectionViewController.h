#pragma once
// The content of the colour chooser popover of the formatting bar's wells: the
// colour matrix and a button that opens the shared colour panel instead. One
// chooser (in one popover) serves every well of every window; each opening
// rebinds it to the well that opened it.
#include "platform/appkit/Popover.h"
#include "window/ColorMatrixView.h"

#include <QPointer>
#include <QWidget>

namespace orvane {

class TextEditToolbarColorWell;

class ColorSelectionViewController : public QWidget {
    Q_OBJECT
public:
    /// The colour matrix resource of the application.
    static inline const QString ColorMatrixResource = QStringLiteral(":/data/SetOfColorsInMatrixView.plist");

    explicit ColorSelectionViewController(QWidget *parent = nullptr);

    /// The matrix stored under "SetOfColorsInMatrixView" in the property list at
    /// `path`: rows of colours, each four numbers (red, green, blue, alpha). A cell
    /// that is not four numbers stays empty; a missing or unreadable file gives an
    /// empty matrix. The cell at row 0, column 11 is the shared black.
    static ColorMatrix loadColorMatrix(const QString &path = ColorMatrixResource);

    /// The well that opened the chooser (not owned).
    TextEditToolbarColorWell *delegate() const { return m_delegate; }
    void setDelegate(TextEditToolbarColorWell *delegate) { m_delegate = delegate; }
    void setPopover(platform::Popover *popover) { m_popover = popover; }
    bool canChooseClearColor() const { return m_matrix->canChooseClearColor(); }
    void setCanChooseClearColor(bool can) { m_matrix->setCanChooseClearColor(can); }
    ColorMatrixView *colorMatrixView() const { return m_matrix; }

    /// The action of the button: closes the popover and binds the colour panel to the well.
    void showColorPanelAction();

private:
    void colorChosen(const platform::Color &color);
    void closePopover();

    ColorMatrixView *m_matrix = nullptr;
    QPointer<TextEditToolbarColorWell> m_delegate;
    QPointer<platform::Popover> m_popover;
};

} // namespace orvane
