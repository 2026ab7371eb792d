#pragma once
// The popover editor of language tags: a pop-up of the active languages (plus
// the tag's own language when it is not active), the scope box, delete.
#include "tageditors/TagEditingPopoverController.h"

#include <QStringList>

class QComboBox;

namespace orvane {

class LanguageTag;

class LanguageTagEditingViewController final : public TagEditingPopoverController {
public:
    static inline const QString ClassName = QStringLiteral("LanguageTagEditingViewController");

    LanguageTagEditingViewController();

    std::shared_ptr<LanguageTag> languageTag() const;
    QComboBox *languagePopUpButton() const { return m_popUp; }
    const QStringList &availableLanguageCodes() const { return m_codes; }

    /// Rebuilds the menu and selects the tag's language.
    void updateUI() override;
    /// Selects the tag's language; leaves the selection when it is not listed.
    void selectNewTagValue() override;
    void languagePopUpButtonAction();

protected:
    void popoverWillCloseWork() override { m_codes.clear(); }

private:
    QComboBox *m_popUp = nullptr;
    QStringList m_codes;
};

} // namespace orvane
