#pragma once
// What the formatting tests share: a fixed font catalogue (so that results do not
// depend on the machine's fonts), private user defaults, and an editor (a document
// shown in the document editor view) with the window's formatting controller.
#include "document/Document.h"
#include "platform/foundation/AttributedString.h"
#include "window/DocumentEditingTextView.h"
#include "window/FontCatalog.h"
#include "window/WindowFormattingController.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace orvane::test {

/// Families: "Alpha Sans" (regular, bold, italic, bold italic), "Beta Serif"
/// (regular, bold), "Gamma Mono" (regular only), "Delta" … "Theta" (regular, bold);
/// the alias "Sans Serif"; default family "Alpha Sans".
class FakeFontCatalog : public FontCatalog {
public:
    FakeFontCatalog();
    QStringList families() const override { return m_order; }
    std::vector<Member> availableMembersOfFontFamily(const QString &family) const override;
    QStringList familyAliases() const override { return {QStringLiteral("Sans Serif")}; }
    QString defaultFamily() const override { return QStringLiteral("Alpha Sans"); }

private:
    QStringList m_order;
    std::map<QString, std::vector<Member>> m_members;
};

/// Installs the fake catalogue and empties the recent families for one test.
class FormattingTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    FakeFontCatalog catalog;
};

/// A document in an editor with the formatting bar attached.
struct FormattingEditor {
    FormattingEditor();
    ~FormattingEditor();
    std::unique_ptr<Document> document;
    DocumentEditingTextView view;
    std::unique_ptr<WindowFormattingController> controller;

    platform::TextStorage &storage() { return document->textStorage(); }
    const platform::AttributedString &text() { return document->textStorage().attributedString(); }
    void setText(const platform::AttributedString &text);
    TextEditingViewController &bar() { return *controller->bar(); }
};

platform::FontDescriptor font(const QString &family, double size, uint32_t traits = 0);
/// Plain paragraphs joined by "\n", each with `attributes`.
platform::AttributedString paragraphs(const QStringList &lines, const platform::Attributes &attributes = {});

} // namespace orvane::test
