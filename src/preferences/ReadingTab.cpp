/*
 * Builds the Reading tab's controls and connects each one to a setter on the settings controller,
 * so user edits go straight to the store. In the other direction, notification-centre observers
 * and a Qt signal push store changes back into the highlight and detection controls, and
 * updateReadingTabView refreshes everything at once. Typing-attribute edits go through the shared
 * font panel. Pressing the font button records which editor asked and registers the tab as the
 * panel's client. changeFont, changeAttributes and changeDocumentBackgroundColor act only while
 * the tab is shown and that editor is the default typing attributes. Each accepted attribute write
 * redraws the sample label from the stored attributes.
 */
#include "ReadingTab.h"

#include "PreferencesServices.h"
#include "app/SettingsController.h"
#include "platform/appkit/ColorWell.h"
#include "platform/appkit/SharedPanels.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/NotificationCenter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvane {

using platform::Attributes;
using platform::Color;
using platform::FontDescriptor;
using platform::localized;
namespace AttributeName = platform::AttributeName;

namespace {

// Creates a label, owned by parent, whose text is the localized string for key.
QLabel *label(const QString &key, QWidget *parent)
{
    return new QLabel(localized(key), parent);
}

} // namespace

// services is kept by reference, so the object passed in must outlive the tab. Every control is
// parented to the tab and is freed with it.
ReadingTab::ReadingTab(const PreferencesServices &services, std::function<bool()> isShown, QWidget *parent)
    : QWidget(parent),
      m_services(services),
      m_isShown(std::move(isShown)),
      m_sample(new QLabel(this)),
      m_fontButton(new QPushButton(localized(QStringLiteral("ReadingTabSelectFont")), this)),
      m_textColor(new platform::ColorWell(this)),
      m_documentColor(new platform::ColorWell(this)),
      m_highlight(new QCheckBox(localized(QStringLiteral("ReadingTabHighlightSpokenText")), this)),
      m_highlightOptionsContainer(new QWidget(this)),
      m_highlightOptions(new QButtonGroup(this)),
      m_highlightColor(new platform::ColorWell(this)),
      m_highlightColorLabel(label(QStringLiteral("ReadingTabHighlightColor"), this)),
      m_detection(new QButtonGroup(this))
{
    m_sample->setObjectName(QStringLiteral("DefaultDocumentTextAttributeSample"));
    m_sample->setAlignment(Qt::AlignCenter);
    // The sample fills its own background so it can show the document background colour behind the
    // chosen text colour.
    m_sample->setAutoFillBackground(true);
    m_sample->setFrameShape(QFrame::StyledPanel);
    m_sample->setMinimumHeight(34);
    m_sample->setTextFormat(Qt::PlainText);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 4);

    auto *documents = new QGroupBox(localized(QStringLiteral("ReadingTabNewDocuments")), this);
    auto *documentsLayout = new QGridLayout(documents);
    // Grid row 0 holds the sample across columns 0 to 4 and the font button in column 5. Row 1
    // pairs each colour well with a right-aligned label. Column 4 stretches, which keeps the wells
    // packed to the left.
    documentsLayout->addWidget(m_sample, 0, 0, 1, 5);
    documentsLayout->addWidget(m_fontButton, 0, 5);
    documentsLayout->addWidget(label(QStringLiteral("ReadingTabTextColor"), documents), 1, 0, Qt::AlignRight);
    documentsLayout->addWidget(m_textColor, 1, 1);
    documentsLayout->addWidget(label(QStringLiteral("ReadingTabDocumentColor"), documents), 1, 2, Qt::AlignRight);
    documentsLayout->addWidget(m_documentColor, 1, 3);
    documentsLayout->setColumnStretch(4, 1);
    layout->addWidget(documents);

    auto *highlighting = new QGroupBox(localized(QStringLiteral("ReadingTabHighlighting")), this);
    auto *highlightLayout = new QHBoxLayout(highlighting);
    highlightLayout->addWidget(m_highlight);
    auto *optionsLayout = new QHBoxLayout(m_highlightOptionsContainer);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    auto *word = new QRadioButton(localized(QStringLiteral("ReadingTabHighlightWord")), m_highlightOptionsContainer);
    auto *sentence =
        new QRadioButton(localized(QStringLiteral("ReadingTabHighlightSentence")), m_highlightOptionsContainer);
    // The button ids are the values written by setTextHighlightMode and read back from
    // textHighlightMode: word is mode 0 and sentence is mode 1.
    m_highlightOptions->addButton(word, 0);
    m_highlightOptions->addButton(sentence, 1);
    optionsLayout->addWidget(word);
    optionsLayout->addWidget(sentence);
    highlightLayout->addSpacing(12);
    highlightLayout->addWidget(m_highlightOptionsContainer);
    highlightLayout->addStretch(1);
    highlightLayout->addWidget(m_highlightColorLabel);
    highlightLayout->addWidget(m_highlightColor);
    layout->addWidget(highlighting);

    auto *language = new QGroupBox(localized(QStringLiteral("ReadingTabLanguage")), this);
    auto *languageLayout = new QVBoxLayout(language);
    auto *detect = new QRadioButton(localized(QStringLiteral("ReadingTabDetectLanguage")), language);
    auto *dontDetect = new QRadioButton(localized(QStringLiteral("ReadingTabDoNotDetectLanguage")), language);
    // The ids are 1 and 2. Because checkedId() gives -1 when nothing is checked, that case
    // compares unequal to DetectLanguageCellTag and is read as no detection.
    m_detection->addButton(detect, DetectLanguageCellTag);
    m_detection->addButton(dontDetect, DoNotDetectLanguageCellTag);
    languageLayout->addWidget(detect);
    languageLayout->addWidget(dontDetect);
    layout->addWidget(language);
    layout->addStretch(1);

    // The tab has only the default typing attributes editor, so the button always passes that tag.
    connect(m_fontButton, &QPushButton::clicked, this,
            [this] { showFontPanelDidClickedAction(DefaultTypingAttributesEditorTag); });
    // The text colour is merged into a copy of the stored typing attributes through
    // changeAttributes, which keeps the font and its effects and redraws the sample.
    connect(m_textColor, &platform::ColorWell::colorChanged, this, [this](const QColor &color) {
        changeAttributes([color](const Attributes &attributes) {
            Attributes converted = attributes;
            converted.insert(AttributeName::ForegroundColor, Color::fromQColor(color));
            return converted;
        });
    });
    connect(m_documentColor, &platform::ColorWell::colorChanged, this, &ReadingTab::changeDocumentBackgroundColor);
    // These use clicked and idClicked, which are not emitted by setChecked, so the store-driven
    // updates below do not write back to the store.
    connect(m_highlight, &QCheckBox::clicked, this, &ReadingTab::changeCheckBoxForHightlightText);
    connect(m_highlightOptions, &QButtonGroup::idClicked, this, &ReadingTab::changeHightlightTextOptions);
    connect(m_highlightColor, &platform::ColorWell::colorChanged, this, &ReadingTab::changeSelectedTextBackgroundColor);
    connect(m_detection, &QButtonGroup::idClicked, this, &ReadingTab::defaultReadingLanguageDidChangeAction);

    // The tab follows the store, whoever changed it.
    SettingsController *settings = m_services.settings;
    platform::NotificationCenter &center = settings->notificationCenter();
    center.addObserver(this, SettingsController::SelectedTextBackgroundColorDidChangeNotification, nullptr,
                       [this](const platform::Notification &) {
                           // The well is updated only when the store has a colour; with none, it
                           // keeps its last colour.
                           if (const auto color = m_services.settings->selectedTextBackgroundColor())
                               m_highlightColor->setColor(color->toQColor());
                       });
    center.addObserver(this, SettingsController::HighlightTextAttributesDidChangeNotification, nullptr,
                       [this](const platform::Notification &) { updateHighlightControls(); });
    // selectDetectionCell only checks a button, which emits no idClicked, so this path never calls
    // defaultReadingLanguageDidChangeAction.
    connect(settings, &SettingsController::isUsingAutoLanguageDetectionOnTheFlyChanged, this,
            [this](bool detect) { selectDetectionCell(detect); });
}

ReadingTab::~ReadingTab()
{
    // Unregisters the font-panel client set in showFontPanelWithTypingAttribute, whose callback
    // captures this.
    platform::SharedPanels::clearFontPanelClient(this);
}

// Full refresh from the store. The background colour goes both to the sample's Window role and to
// the document well. A text colour missing from the attributes shows as black in both the sample
// and the well.
void ReadingTab::updateReadingTabView()
{
    updateHighlightControls();
    selectDetectionCell(m_services.settings->isUsingAutoLanguageDetectionOnTheFly());
    updateTextField(m_sample, m_services.settings->defaultDocumentTypingAttributes());
    const QColor background = m_services.settings->backgroundColor().toQColor();
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::Window, background);
    m_sample->setPalette(palette);
    m_documentColor->setColor(background);
    const platform::AttributeValue foreground =
        m_services.settings->defaultDocumentTypingAttributes().value(AttributeName::ForegroundColor);
    m_textColor->setColor(foreground.color() ? foreground.color()->toQColor() : QColor(Qt::black));
}

void ReadingTab::updateHighlightControls()
{
    SettingsController &settings = *m_services.settings;
    const bool highlight = settings.doHighlightSpokenText();
    m_highlight->setChecked(highlight);
    m_highlightOptionsContainer->setEnabled(highlight);
    // The stored mode is used as the button id. A mode with no matching button leaves the previous
    // choice checked.
    if (QAbstractButton *cell = m_highlightOptions->button(int(settings.textHighlightMode())))
        cell->setChecked(true);
    // The colour well and its label, like the option buttons, are enabled only while highlighting
    // is on.
    m_highlightColor->setEnabled(highlight);
    if (const auto color = settings.selectedTextBackgroundColor())
        m_highlightColor->setColor(color->toQColor());
    m_highlightColorLabel->setEnabled(highlight);
}

void ReadingTab::selectDetectionCell(bool detect)
{
    if (QAbstractButton *cell = m_detection->button(detect ? DetectLanguageCellTag : DoNotDetectLanguageCellTag))
        cell->setChecked(true);
}

QString ReadingTab::sampleText(const FontDescriptor &font)
{
    QString face = font.face();
    // A descriptor without a face name uses Qt's style string for the font. For example, family
    // Serif, face Regular at 12 points gives "Serif Regular 12.0".
    if (face.isEmpty())
        face = QFontDatabase::styleString(font.toQFont());
    return QStringLiteral("%1 %2 %3").arg(font.family(), face, QString::number(font.pointSize(), 'f', 1));
}

void ReadingTab::updateTextField(QLabel *field, const Attributes &attributes)
{
    const platform::AttributeValue fontValue = attributes.value(AttributeName::Font);
    // Attributes without a font fall back to the settings' default typing font.
    const FontDescriptor font = fontValue.font() ? *fontValue.font() : SettingsController::defaultTypingFont();
    field->setText(sampleText(font));
    // Drawn at most 18 points high; the text keeps the real size.
    FontDescriptor drawn = font;
    // For example, a 36-point font reads "… 36.0" but is drawn at 18 points so it fits the label.
    // A 12-point font is drawn unchanged.
    if (drawn.pointSize() > SampleMaximumPointSize)
        drawn.setPointSize(SampleMaximumPointSize);
    QFont qfont = drawn.toQFont();
    // QFont has only on or off, so any stored style other than UnderlineStyleNone shows as a
    // single line.
    qfont.setUnderline(attributes.value(AttributeName::Underline).toInt() != platform::UnderlineStyleNone);
    qfont.setStrikeOut(attributes.value(AttributeName::Strikethrough).toInt() != platform::UnderlineStyleNone);
    field->setFont(qfont);
    field->setAlignment(Qt::AlignCenter);
    QPalette palette = field->palette();
    const platform::AttributeValue foreground = attributes.value(AttributeName::ForegroundColor);
    palette.setColor(QPalette::WindowText, foreground.color() ? foreground.color()->toQColor() : QColor(Qt::black));
    field->setPalette(palette);
}

void ReadingTab::changeCheckBoxForHightlightText()
{
    const bool on = m_highlight->isChecked();
    m_services.settings->setDoHighlightSpokenText(on);
    // Only the option buttons follow the box here. The colour well and its label are enabled or
    // disabled only in updateHighlightControls.
    m_highlightOptionsContainer->setEnabled(on);
}

void ReadingTab::changeHightlightTextOptions()
{
    const int tag = m_highlightOptions->checkedId();
    // checkedId() is -1 when no option is checked, and then nothing is stored.
    if (tag >= 0)
        m_services.settings->setTextHighlightMode(quint32(tag));
}

void ReadingTab::changeSelectedTextBackgroundColor()
{
    // The colour is read from the well, not from the signal's argument.
    m_services.settings->setSelectedTextBackgroundColor(Color::fromQColor(m_highlightColor->color()));
}

void ReadingTab::defaultReadingLanguageDidChangeAction()
{
    // Any id other than DetectLanguageCellTag, including -1 for none checked, turns detection off.
    m_services.settings->setIsUsingAutoLanguageDetectionOnTheFly(m_detection->checkedId() == DetectLanguageCellTag);
}

void ReadingTab::showFontPanelDidClickedAction(quint64 tag)
{
    // An empty isShown callback counts as shown. While the tab is hidden, the press is ignored and
    // the previous editor tag is kept.
    if (m_isShown && !m_isShown())
        return;
    // The tag is recorded before the panel opens, so acceptsFontPanelMessages lets the panel's
    // replies through.
    m_lastActivatedTextAttributesEditor = tag;
    if (tag == DefaultTypingAttributesEditorTag)
        showFontPanelWithTypingAttribute(m_services.settings->defaultDocumentTypingAttributes());
}

void ReadingTab::showFontPanelWithTypingAttribute(const Attributes &attributes)
{
    // The callback routes each font the panel chooses into changeFont, which runs its own guard.
    platform::SharedPanels::setFontPanelClient(this, [this](const QFont &font) { changeFont(font); });
    const platform::AttributeValue fontValue = attributes.value(AttributeName::Font);
    // The panel starts from the stored font, or the default typing font, with underline and
    // strikethrough folded in as QFont flags.
    QFont font = (fontValue.font() ? *fontValue.font() : SettingsController::defaultTypingFont()).toQFont();
    font.setUnderline(attributes.value(AttributeName::Underline).toInt() != platform::UnderlineStyleNone);
    font.setStrikeOut(attributes.value(AttributeName::Strikethrough).toInt() != platform::UnderlineStyleNone);
    platform::SharedPanels::showFontPanel(font);
}

bool ReadingTab::acceptsFontPanelMessages() const
{
    // Both conditions must hold: the tab is shown (or no callback was given), and the last font
    // button pressed was the default typing attributes one.
    return (!m_isShown || m_isShown()) && m_lastActivatedTextAttributesEditor == DefaultTypingAttributesEditorTag;
}

void ReadingTab::changeFont(const QFont &font)
{
    if (!acceptsFontPanelMessages())
        return;
    // Starting from the stored attributes keeps colours and other keys. Only the font, underline
    // and strikethrough are replaced; since the panel reports effects only as on or off, an effect
    // is stored as UnderlineStyleSingle or removed.
    Attributes attributes = m_services.settings->defaultDocumentTypingAttributes();
    attributes.insert(AttributeName::Font, FontDescriptor::fromQFont(font));
    // The panel's effects: underline and strikethrough.
    if (font.underline())
        attributes.insert(AttributeName::Underline, int64_t(platform::UnderlineStyleSingle));
    else
        attributes.remove(AttributeName::Underline);
    if (font.strikeOut())
        attributes.insert(AttributeName::Strikethrough, int64_t(platform::UnderlineStyleSingle));
    else
        attributes.remove(AttributeName::Strikethrough);
    // The sample is redrawn only when the store accepts the write, and it is drawn from the stored
    // value, not from the local copy.
    if (m_services.settings->setDefaultDocumentTypingAttributes(attributes))
        updateTextField(m_sample, m_services.settings->defaultDocumentTypingAttributes());
}

void ReadingTab::changeAttributes(const std::function<Attributes(const Attributes &)> &convert)
{
    if (!acceptsFontPanelMessages())
        return;
    // convert receives the stored attributes and returns the full replacement set. For example,
    // the text-colour well returns a copy with ForegroundColor replaced.
    const Attributes converted = convert(m_services.settings->defaultDocumentTypingAttributes());
    if (m_services.settings->setDefaultDocumentTypingAttributes(converted))
        updateTextField(m_sample, m_services.settings->defaultDocumentTypingAttributes());
}

void ReadingTab::changeDocumentBackgroundColor(const QColor &color)
{
    // This uses the same guard as the font-panel messages. The sample background is then set from
    // the argument directly, not reread from the store.
    if (!acceptsFontPanelMessages())
        return;
    m_services.settings->setBackgroundColor(Color::fromQColor(color));
    QPalette palette = m_sample->palette();
    palette.setColor(QPalette::Window, color);
    m_sample->setPalette(palette);
}

void ReadingTab::deactivateColorWells()
{
    // Only wells that report themselves active are deactivated.
    for (platform::ColorWell *well : {m_highlightColor, m_textColor, m_documentColor}) {
        if (well->isActive())
            well->deactivate();
    }
}

} // namespace orvane
