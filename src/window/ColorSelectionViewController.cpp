/*
 * Builds the chooser as a vertical stack of the colour matrix and a button, both routed back to
 * the delegate well. A chosen colour or a button press first closes the popover if it is open,
 * then tells the well. The matrix is read once per chooser, from a property list resource.
 */
#include "window/ColorSelectionViewController.h"

#include "platform/appkit/Popover.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "window/TextEditToolbarColorWell.h"

#include <QFile>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvane {

using platform::Color;

ColorSelectionViewController::ColorSelectionViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ColorSelectionView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_matrix = new ColorMatrixView(this);
    m_matrix->setColorMatrix(loadColorMatrix());
    layout->addWidget(m_matrix);
    auto *button = new QPushButton(platform::localized(QStringLiteral("ColorSelectionShowColorsButtonTitle")), this);
    button->setObjectName(QStringLiteral("showColorPanelButton"));
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this] { showColorPanelAction(); });
    connect(m_matrix, &ColorMatrixView::colorChosen, this, [this](const Color &color) { colorChosen(color); });
}

ColorMatrix ColorSelectionViewController::loadColorMatrix(const QString &path)
{
    ColorMatrix matrix;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        OV_LOG(QStringLiteral("The colour matrix %1 cannot be read.").arg(path));
        return matrix;
    }
    const std::optional<platform::PropertyList> list = platform::PropertyList::fromBytes(file.readAll());
    // A list that fails to parse or lacks the key gives no rows; setColorMatrix then logs the
    // empty matrix and ignores it.
    const QVariantList rows =
        list ? list->toVariant().toMap().value(QStringLiteral("SetOfColorsInMatrixView")).toList() : QVariantList();
    for (const QVariant &rowValue : rows) {
        std::vector<std::optional<Color>> row;
        for (const QVariant &colorValue : rowValue.toList()) {
            const QVariantList elements = colorValue.toList();
            bool numbers = elements.size() == 4;
            // A cell counts as a colour only when it has exactly four elements, each convertible
            // to double and none a string, so text such as "0.5" is refused rather than parsed.
            for (const QVariant &element : elements)
                numbers = numbers && element.canConvert<double>() && element.typeId() != QMetaType::QString;
            if (!numbers) {
                OV_LOG(QStringLiteral("A colour of the colour matrix is not four numbers."));
                // A bad cell still takes its place in the row, which keeps the later colours in
                // their columns.
                row.emplace_back(std::nullopt);
                continue;
            }
            row.emplace_back(Color::rgb(elements[0].toDouble(), elements[1].toDouble(), elements[2].toDouble(),
                                        elements[3].toDouble()));
        }
        matrix.push_back(std::move(row));
    }
    // Whatever the file holds there, row 0's cell 11 is replaced when row 0 has at least 12 cells.
    if (!matrix.empty() && matrix.front().size() > 11)
        matrix.front()[11] = Color::sharedBlack();
    return matrix;
}

void ColorSelectionViewController::closePopover()
{
    // The QPointer is null once the popover is destroyed, and then closing is skipped.
    if (m_popover && m_popover->isVisible())
        m_popover->close();
}

void ColorSelectionViewController::colorChosen(const Color &color)
{
    closePopover();
    if (m_delegate)
        m_delegate->colorSelectionDidChooseColor(color);
}

void ColorSelectionViewController::showColorPanelAction()
{
    closePopover();
    if (m_delegate)
        m_delegate->colorPanelDidChoose();
}

} // namespace orvane
