#pragma once
// The Reading tab: the text attributes new documents start with (edited through
// the shared font panel and shown as a sample line on the default document
// background), the highlighting of the spoken text (on or off, word or sentence,
// its colour) and automatic language detection while reading. Every change is
// written at once into the settings store; the tab follows the store, so a
// change made elsewhere shows at once.
#include "platform/foundation/AttributeValue.h"

#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QPushButton;

namespace orvane {

namespace platform {
class ColorWell;
}

struct PreferencesServices;

class ReadingTab : public QWidget {
    Q_OBJECT
public:
    /// Tag of the font button of the default typing attributes.
    static constexpr quint64 DefaultTypingAttributesEditorTag = 0;
    /// Largest size the sample line is drawn at.
    static constexpr double SampleMaximumPointSize = 18.0;
    /// Cells of the detection choice.
    static constexpr int DetectLanguageCellTag = 1;
    static constexpr int DoNotDetectLanguageCellTag = 2;

    /// `isShown` tells whether the tab is the one the window shows.
    ReadingTab(const PreferencesServices &services, std::function<bool()> isShown, QWidget *parent = nullptr);
    ~ReadingTab() override;

    QLabel *defaultDocumentTextAttributeTextField() const { return m_sample; }
    QCheckBox *hightlightTextCheckBoxButton() const { return m_highlight; }
    QButtonGroup *hightlightTextOptionsMatrix() const { return m_highlightOptions; }
    QWidget *hightlightTextOptionsContainer() const { return m_highlightOptionsContainer; }
    platform::ColorWell *selectedTextBackgroundColor() const { return m_highlightColor; }
    QLabel *selectedTextBackgroundColorLabel() const { return m_highlightColorLabel; }
    QButtonGroup *defaultReadingLanguageOptionsMatrix() const { return m_detection; }
    QPushButton *fontButton() const { return m_fontButton; }
    platform::ColorWell *textColorWell() const { return m_textColor; }
    platform::ColorWell *documentColorWell() const { return m_documentColor; }
    quint64 lastActivatedTextAttributesEditor() const { return m_lastActivatedTextAttributesEditor; }

    void updateReadingTabView();
    /// The sample line of `attributes` in `field`.
    static void updateTextField(QLabel *field, const platform::Attributes &attributes);
    /// "Family Face Size" of a font, the size with one decimal.
    static QString sampleText(const platform::FontDescriptor &font);

    void changeCheckBoxForHightlightText();
    void changeHightlightTextOptions();
    void changeSelectedTextBackgroundColor();
    void defaultReadingLanguageDidChangeAction();

    /// The font button with `tag` was pressed.
    void showFontPanelDidClickedAction(quint64 tag);
    void showFontPanelWithTypingAttribute(const platform::Attributes &attributes);
    /// What the font panel sends (applied only while this tab shows and the
    /// default typing attributes are the last editor asked for).
    void changeFont(const QFont &font);
    void changeAttributes(const std::function<platform::Attributes(const platform::Attributes &)> &convert);
    void changeDocumentBackgroundColor(const QColor &color);

    /// Deactivates the tab's colour wells (the window stopped being key).
    void deactivateColorWells();

private:
    bool acceptsFontPanelMessages() const;
    void updateHighlightControls();
    void selectDetectionCell(bool detect);

    const PreferencesServices &m_services;
    std::function<bool()> m_isShown;
    QLabel *m_sample;
    QPushButton *m_fontButton;
    platform::ColorWell *m_textColor;
    platform::ColorWell *m_documentColor;
    QCheckBox *m_highlight;
    QWidget *m_highlightOptionsContainer;
    QButtonGroup *m_highlightOptions;
    platform::ColorWell *m_highlightColor;
    QLabel *m_highlightColorLabel;
    QButtonGroup *m_detection;
    quint64 m_lastActivatedTextAttributesEditor = DefaultTypingAttributesEditorTag;
};

} // namespace orvane
