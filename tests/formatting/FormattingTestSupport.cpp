/*
 * Sets up a fixed world for the formatting tests: a fake font catalogue with known families and
 * faces, user defaults kept in a temporary folder, and an editor. The editor joins a Document's
 * text storage and undo manager to a view before creating the formatting controller. Each test
 * installs the catalogue as the shared one and clears the recent font families both before and
 * after it runs, so no test sees another test's choices.
 */
#include "FormattingTestSupport.h"

#include "platform/foundation/UndoManager.h"
#include "platform/foundation/UserDefaults.h"
#include "window/TextEditingViewController.h"

#include <QTemporaryDir>

namespace orvane::test {

using platform::FontDescriptor;

namespace {

// The user defaults of this process live in a private folder.
class PrivateDefaults : public ::testing::Environment {
public:
    // Runs once before the first test and points the process's configuration home at the temporary
    // folder.
    void SetUp() override { qputenv("XDG_CONFIG_HOME", m_folder.path().toUtf8()); }

private:
    QTemporaryDir m_folder;
};

// Google Test owns the environment; this variable exists only so that registration happens during
// static initialisation.
const auto *const g_defaults = ::testing::AddGlobalTestEnvironment(new PrivateDefaults);

FontCatalog::Member member(const QString &family, const QString &style, uint32_t traits)
{
    FontCatalog::Member m;
    // The family keeps its spaces and the style loses them: "Alpha Sans" with "Bold Italic" gives
    // "Alpha Sans-BoldItalic".
    m.postScriptName = family + QLatin1Char('-') + QString(style).remove(QLatin1Char(' '));
    m.styleName = style;
    m.traits = traits;
    // The weight follows only the Bold bit, so every face has either the bold weight or the normal
    // weight.
    m.weight = (traits & FontDescriptor::Bold) ? FontDescriptor::BoldWeight : FontDescriptor::NormalWeight;
    return m;
}

} // namespace

FakeFontCatalog::FakeFontCatalog()
{
    const QString alpha = QStringLiteral("Alpha Sans");
    // m_order keeps the registration order that families() returns: Alpha Sans, Beta Serif, Gamma
    // Mono, then Delta through Theta.
    m_order << alpha;
    m_members[alpha] = {member(alpha, QStringLiteral("Regular"), 0), member(alpha, QStringLiteral("Bold"), 2),
                        member(alpha, QStringLiteral("Italic"), 1), member(alpha, QStringLiteral("Bold Italic"), 3)};
    const QString beta = QStringLiteral("Beta Serif");
    m_order << beta;
    m_members[beta] = {member(beta, QStringLiteral("Regular"), 0), member(beta, QStringLiteral("Bold"), 2)};
    const QString gamma = QStringLiteral("Gamma Mono");
    m_order << gamma;
    m_members[gamma] = {member(gamma, QStringLiteral("Regular"), 0)};
    for (const char *name : {"Delta", "Epsilon", "Zeta", "Eta", "Theta"}) {
        const QString family = QString::fromLatin1(name);
        m_order << family;
        m_members[family] = {member(family, QStringLiteral("Regular"), 0), member(family, QStringLiteral("Bold"), 2)};
    }
}

std::vector<FontCatalog::Member> FakeFontCatalog::availableMembersOfFontFamily(const QString &family) const
{
    const auto found = m_members.find(family);
    // An unknown family gets an empty list.
    return found == m_members.end() ? std::vector<Member>() : found->second;
}

void FormattingTest::SetUp()
{
    // The shared catalogue points at the fixture's member, which is why TearDown sets it back to
    // null.
    FontCatalog::setShared(&catalog);
    platform::UserDefaults::standard().removeObject(TextEditingViewController::RecentFontFamiliesKey);
}

void FormattingTest::TearDown()
{
    FontCatalog::setShared(nullptr);
    platform::UserDefaults::standard().removeObject(TextEditingViewController::RecentFontFamiliesKey);
}

FormattingEditor::FormattingEditor() : document(std::make_unique<Document>())
{
    document->undoManager()->setGroupsByEvent(false);
    view.setTextStorage(&document->textStorage());
    view.setUndoManager(document->undoManager());
    view.resize(600, 300);
    // The controller is created last, once the view already has its storage and undo manager.
    controller = std::make_unique<WindowFormattingController>(view);
}

FormattingEditor::~FormattingEditor()
{
    controller.reset();
    view.setUndoManager(nullptr);
    view.setTextStorage(nullptr);
}

void FormattingEditor::setText(const platform::AttributedString &text)
{
    storage().setAttributedString(text);
    // Resetting to a caret at 0 keeps an old selection from reaching past the end of the new text.
    view.setSelectedRange(platform::Range{0, 0});
}

FontDescriptor font(const QString &family, double size, uint32_t traits)
{
    FontDescriptor d(family, size, traits);
    return d;
}

platform::AttributedString paragraphs(const QStringList &lines, const platform::Attributes &attributes)
{
    // Lines are joined with "\n" and no final newline is added, so {"one", "two", ""} gives
    // "one\ntwo\n", length 8.
    return platform::AttributedString(lines.join(QLatin1Char('\n')), attributes);
}

} // namespace orvane::test
