// The contact-support form (against the local support server), the diagnostics
// window and the About window.
#include "FakeMachine.h"
#include "ScriptedAlerts.h"
#include "SupportTestServer.h"
#include "TestCertificates.h"
#include "VoicesTestSupport.h"
#include "app/SettingsController.h"
#include "platform/foundation/Localization.h"
#include "platform/foundation/PropertyList.h"
#include "platform/network/HttpClient.h"
#include "support/ContactSupportMail.h"
#include "support/ServerInteractionController.h"
#include "support/SupportServerSettings.h"
#include "support/widgets/AboutWindowController.h"
#include "support/widgets/ContactSupportWindowController.h"
#include "support/widgets/DiagnosticsWindowController.h"
#include "support/widgets/SupportWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace orvane::test {
namespace {

using platform::localized;
using platform::PropertyList;

// Fixture that runs each contact-support test against a freshly started local support server, with
// the reference machine filled in and an installation settings file written into a temporary
// directory. The form is created on first use, so a test that calls configure before show gets a
// form over the rewritten settings.
class ContactSupportFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The server must be listening before configure runs, because configure writes the
        // server's base URL into the settings; on failure the server's own reason is printed.
        ASSERT_TRUE(server.start()) << server.failure().toStdString();
        fillReferenceMachine(machine);
        configure(true);
        // Lets the HTTP client accept the test server's certificate, which is issued by the test
        // certificate authority; TearDown clears the path again so the extra authority does not
        // carry over into other tests.
        platform::HttpClient::setAdditionalTrustedCertificatesPath(TestCertificates::shared().caCertificatePath);
    }
    void TearDown() override { platform::HttpClient::setAdditionalTrustedCertificatesPath(QString()); }

    // Rewrites the installation settings file as XML. The support e-mail address is written unless
    // email is a null QString, so passing QString() leaves the key out entirely. The server URL
    // and the ticket key prefix and suffix are written only when withServer is true, so
    // configure(false) leaves the form with no server to send to.
    void configure(bool withServer, const QString &email = QStringLiteral("help@example.org"))
    {
        PropertyList::Dictionary values;
        if (!email.isNull())
            values.insert(SupportServerSettings::EmailAddressKey, PropertyList::fromString(email));
        if (withServer) {
            values.insert(SupportServerSettings::BaseURLKey, PropertyList::fromString(server.baseURL()));
            values.insert(SupportServerSettings::TicketKeyPrefixKey, PropertyList::fromString(SupportTestServer::TicketKeyPrefix));
            values.insert(SupportServerSettings::TicketKeySuffixKey, PropertyList::fromString(SupportTestServer::TicketKeySuffix));
        }
        // An ASSERT inside a helper returns only from this function; the calling test keeps
        // running, so a failed write shows up as this failure plus later ones.
        ASSERT_TRUE(PropertyList::fromDictionary(values).writeFile(installationPath(), PropertyList::Format::Xml));
    }

    // The file lives in the fixture's QTemporaryDir, so each test starts with its own settings and
    // the file is removed along with the fixture.
    QString installationPath() const { return dir.filePath(InstallationSettings::FileName); }

    // Builds the server interaction controller and the form on the first call and returns the same
    // form afterwards. Both get the same installation file and machine info. Alerts go to the
    // scripted runner, and openUrl records each URL instead of opening it, answering with
    // mailProgramWorks.
    ContactSupportWindowController &form()
    {
        if (!m_form) {
            ServerInteractionController::Configuration configuration;
            configuration.installation = InstallationSettings({installationPath()});
            configuration.machine = machine.info();
            controller = std::make_unique<ServerInteractionController>(QStringLiteral("com.quillfen.orvane"),
                                                                      QStringLiteral("1.0"), configuration);
            SupportWindowServices services;
            services.settings = settings.settings.get();
            services.server = controller.get();
            services.installation = InstallationSettings({installationPath()});
            services.machine = machine.info();
            services.alerts = &alerts;
            services.openUrl = [this](const QUrl &url) {
                opened << url;
                return mailProgramWorks;
            };
            m_form = std::make_unique<ContactSupportWindowController>(services);
        }
        return *m_form;
    }

    /// Empties the form and shows it without a modal loop.
    void show()
    {
        // The form is reused across the steps of a test, so it is cleared before each showing.
        form().clearForm();
        form().show();
    }

    void fill(const QString &name, const QString &email, const QString &message, const QString &organization = {})
    {
        form().nameTextField()->setText(name);
        form().emailTextField()->setText(email);
        form().messageTextView()->setPlainText(message);
        form().organizationTextField()->setText(organization);
    }

    /// Dismisses the sheet shown by send and tells which field has the focus then.
    QWidget *dismissSheetAndGetFocus(const QString &expectedTitleKey)
    {
        // Send is expected to leave an incomplete-information sheet whose object name is the
        // untranslated title key and whose text is that key's localized form. Clicking its first
        // button closes it, and processEvents lets the form move the focus before it is read.
        QMessageBox *sheet = form().incompleteInformationSheet();
        EXPECT_TRUE(sheet);
        if (!sheet)
            return nullptr;
        EXPECT_EQ(sheet->objectName(), expectedTitleKey);
        EXPECT_EQ(sheet->text(), localized(expectedTitleKey));
        sheet->buttons().first()->click();
        QCoreApplication::processEvents();
        return form().focusWidget();
    }

    SupportTestServer server;
    FakeMachine machine;
    QTemporaryDir dir;
    MemorySettings settings;
    ScriptedAlerts alerts;
    QList<QUrl> opened;
    bool mailProgramWorks = true;
    std::unique_ptr<ServerInteractionController> controller;
    std::unique_ptr<ContactSupportWindowController> m_form;
};

// Each case fills the three fields, puts the focus on Cancel and presses Send. The form must stay
// open, show the expected sheet and, once the sheet is dismissed, focus the first field at fault.
// With both name and e-mail empty the name wins, and the e-mail format is checked only when every
// field has text.
TEST_F(ContactSupportFormTest, MissingFieldsAreAskedForInOrder)
{
    show();
    // These values index the fields array below, so their order must match that array.
    enum Field { Name, Email, Message };
    const QString required = QStringLiteral("RequiredInformationIncompleteTitle");
    const QString malformed = QStringLiteral("ContactSupportEmailAddressNotCompleteTitle");
    const struct {
        const char *name;
        QString nameText, email, message;
        QString sheet;
        Field focus;
    } cases[] = {
        {"name and e-mail empty", {}, {}, QStringLiteral("m"), required, Name},
        {"e-mail empty", QStringLiteral("Anna"), {}, QStringLiteral("m"), required, Email},
        {"message empty", QStringLiteral("Anna"), QStringLiteral("anna@example.com"), {}, required, Message},
        {"two at signs", QStringLiteral("Anna"), QStringLiteral("anna@@example.com"), QStringLiteral("m"), malformed, Email},
        {"no dot after the at sign", QStringLiteral("Anna"), QStringLiteral("anna@example"), QStringLiteral("m"), malformed, Email},
        {"two dots in a row", QStringLiteral("Anna"), QStringLiteral("anna@example..com"), QStringLiteral("m"), malformed, Email},
    };
    const QWidget *fields[] = {form().nameTextField(), form().emailTextField(), form().messageTextView()};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fill(c.nameText, c.email, c.message);
        // Moving the focus away first shows that the form sets the focus itself rather than
        // leaving it where the user typed.
        form().cancelButton()->setFocus();
        form().sendButton()->click();
        EXPECT_TRUE(form().isVisible()) << "the form stays open";
        EXPECT_EQ(dismissSheetAndGetFocus(c.sheet), fields[c.focus]);
    }
    // No rejected send may queue a message or reach the server.
    EXPECT_EQ(controller->pendingMessageCount(), 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

// A valid send hides the form at once and queues one message. The success alert comes only after
// the server has answered.
TEST_F(ContactSupportFormTest, SendClosesAtOnceAndReportsSuccess)
{
    show();
    fill(QStringLiteral("Anna Smith"), QStringLiteral("anna@example.com"), QStringLiteral("Tea & cake = good"));
    form().ccCheckBox()->setChecked(true);
    form().sendButton()->click();
    EXPECT_FALSE(form().isVisible()) << "closed before the answer";
    EXPECT_EQ(controller->pendingMessageCount(), 1);
    // Waits up to 20 seconds for the asynchronous reply to produce the alert.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.asked.isEmpty(); }, 20000));
    EXPECT_EQ(alerts.identifiers(), QStringList{QStringLiteral("ContactSupportSentSuccessfully")});
    EXPECT_TRUE(alerts.asked[0].applicationModal);
    // Exactly two requests are expected, and the second one carries the message fields.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_TRUE(server.problems().isEmpty()) << server.problems().join(u'\n').toStdString();
    const CapturedRequest &sent = server.requests()[1];
    EXPECT_EQ(sent.field(QStringLiteral("subject")), QStringLiteral("Orvane in-app user query"));
    // The body contains & and =, so it arrives unchanged only if the request encoding escapes
    // them.
    EXPECT_EQ(sent.field(QStringLiteral("body")), QStringLiteral("Tea & cake = good"));
    // With the cc box checked, the sender's own address is sent as cc.
    EXPECT_EQ(sent.field(QStringLiteral("cc")), QStringLiteral("anna@example.com"));
    EXPECT_TRUE(sent.field(QStringLiteral("diagnostics")).contains(QStringLiteral("Machine UID: 33001107B5225544")));
    // A send that the server accepts never falls back to the mail program.
    EXPECT_TRUE(opened.isEmpty());

    // Shown again, the form starts empty.
    show();
    EXPECT_TRUE(form().nameTextField()->text().isEmpty());
    EXPECT_TRUE(form().messageTextView()->toPlainText().isEmpty());
    EXPECT_FALSE(form().ccCheckBox()->isChecked());
}

// With no server configured, sending fails and the alert offers to open the message in the mail
// program; answer 0 picks "Open message".
TEST_F(ContactSupportFormTest, FailureOffersTheMessageAsSentToTheMailProgram)
{
    configure(false);
    show();
    // The message holds characters that have a meaning in a URL (&, =, ?, #, %, +), so the decoded
    // mailto body shows whether they were escaped.
    fill(QStringLiteral("Anna"), QStringLiteral("anna@example.com"), QStringLiteral("a&b=c?d #1 100%+"));
    alerts.answers = {0}; // "Open message"
    // whileShown changes the form while the alert is up. The body checked below must still be the
    // text from send time, so the message has to be captured when it is sent, not read back from
    // the form.
    alerts.whileShown = [this](const Alert &) {
        // The user opened the form again and typed something else meanwhile.
        form().messageTextView()->setPlainText(QStringLiteral("something else"));
    };
    form().sendAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 20000));
    EXPECT_EQ(alerts.identifiers(), QStringList{QStringLiteral("ContactSupportFailed")});
    EXPECT_EQ(alerts.asked[0].buttons, (QStringList{localized(QStringLiteral("Open message")), localized(QStringLiteral("Cancel"))}));
    const QUrl url = opened[0];
    EXPECT_EQ(url.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(url.path(), QStringLiteral("help@example.org"));
    const QUrlQuery query(url);
    const QString body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    // The mail body is the typed text, then the diagnostics banner, then the diagnostics report.
    EXPECT_TRUE(body.startsWith(QStringLiteral("a&b=c?d #1 100%+") + ContactSupportMail::DiagnosticsBanner)) << body.left(80).toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("App type: Orvane")));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), ContactSupportMail::Subject);
    // Only subject and body are in the query: no cc and no other items.
    EXPECT_EQ(query.queryItems().size(), 2);
}

TEST_F(ContactSupportFormTest, FallbackFailuresAndCancel)
{
    configure(false);
    show();
    fill(QStringLiteral("Anna"), QStringLiteral("anna@example.com"), QStringLiteral("hello"));
    // Answer 1 cancels the failure alert. After a short wait there must be no second alert and no
    // URL.
    alerts.answers = {1}; // "Cancel": nothing more
    form().sendAction();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !alerts.asked.isEmpty(); }, 20000));
    // The extra 50 ms gives any further alert or URL the chance to appear before the test checks
    // that none did.
    QTest::qWait(50);
    EXPECT_EQ(alerts.asked.size(), 1);
    EXPECT_TRUE(opened.isEmpty());

    // The mail program cannot be opened.
    const ContactSupportMessage sent{ContactSupportMail::Subject, QStringLiteral("hello"), false, {}, {}, {},
                                     QStringLiteral("anna@example.com")};
    alerts.asked.clear();
    mailProgramWorks = false;
    // When openUrl reports failure, openMailMessage returns false and shows CantOpenMailApp, yet
    // the URL was still tried once.
    EXPECT_FALSE(form().openMailMessage(sent));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(alerts.identifiers(), QStringList{QStringLiteral("CantOpenMailApp")});

    // No support address configured: no program is asked, the same alert.
    configure(false, QString());
    alerts.asked.clear();
    EXPECT_FALSE(form().openMailMessage(sent));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(alerts.identifiers(), QStringList{QStringLiteral("CantOpenMailApp")});
}

// The diagnostics window gets settings, machine info and a counting showContactSupport, but no
// server or alerts.
TEST(DiagnosticsWindow, ShowsCopiesAndLeadsToSupport)
{
    MemorySettings settings;
    FakeMachine machine;
    fillReferenceMachine(machine);
    int supportShown = 0;
    SupportWindowServices services;
    services.settings = settings.settings.get();
    services.machine = machine.info();
    services.showContactSupport = [&] { ++supportShown; };
    DiagnosticsWindowController window(services);
    // reloadReport fills the text view. The report starts with the date, includes the reference
    // machine's hardware line and ends with the settings' diagnostics info.
    window.reloadReport();
    window.show();
    const QString shown = window.diagnosticsTextView()->toPlainText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Date: ")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Hardware Model: MacBookPro11,5 (2.60 Ghz / 8.00 GB)")));
    EXPECT_TRUE(shown.endsWith(settings.settings->diagnosticsInfo()));
    EXPECT_TRUE(window.diagnosticsTextView()->isReadOnly());

    // Copy puts exactly the shown text on the clipboard and closes the window.
    window.copyButton()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), shown);
    EXPECT_FALSE(window.isVisible());

    window.show();
    // The button closes the window and defers showContactSupport to the event loop, so the count
    // stays 0 until processEvents runs.
    window.contactSupportButton()->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(supportShown, 0) << "the form opens once the window's modal run has ended";
    QCoreApplication::processEvents();
    EXPECT_EQ(supportShown, 1);

    // Without a showContactSupport callback the button is hidden. Either way the window offers no
    // minimize or maximize button.
    services.showContactSupport = nullptr;
    DiagnosticsWindowController withoutSupport(services);
    EXPECT_TRUE(withoutSupport.contactSupportButton()->isHidden());
    EXPECT_FALSE(withoutSupport.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(withoutSupport.windowFlags() & Qt::WindowMaximizeButtonHint);
}

// The version label is built as "Version <application version> (<bundleVersion property>)". The
// artwork must be drawn, which the test checks through a centre pixel that is not fully
// transparent. Both global values are restored at the end.
TEST(AboutWindow, ShowsTheArtworkAndVersion)
{
    const QString oldVersion = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.2"));
    qApp->setProperty("bundleVersion", QStringLiteral("142"));
    AboutWindowController about;
    EXPECT_EQ(about.appVersionLabel()->text(), QStringLiteral("Version 1.4.2 (142)"));
    ASSERT_FALSE(about.imageView()->pixmap().isNull());
    const QImage artwork = about.imageView()->pixmap().toImage();
    EXPECT_NE(artwork.pixelColor(artwork.width() / 2, artwork.height() / 2).alpha(), 0) << "the artwork was drawn";
    about.show();
    EXPECT_TRUE(about.isVisible());
    EXPECT_FALSE(about.isModal());
    // The centring check runs only when the window has a screen. The 40-pixel Manhattan tolerance
    // allows for the frame and for rounding.
    if (const QScreen *screen = about.screen()) {
        EXPECT_LE((about.frameGeometry().center() - screen->availableGeometry().center()).manhattanLength(), 40);
    }
    qApp->setProperty("bundleVersion", QVariant());
    QCoreApplication::setApplicationVersion(oldVersion);
}

// The standard runner returns the index of the clicked button in the alert's button list. Each run
// blocks in a modal loop, so a timer firing 50 ms later finds the box as the active modal widget
// and clicks for it.
TEST(AlertRunner, AnswersTheIndexOfTheClickedButton)
{
    QWidget parent;
    parent.show();
    for (int wanted : {0, 2}) {
        // Scheduled before run, because run does not return until the box is closed.
        QTimer::singleShot(50, [wanted] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            EXPECT_EQ(box->objectName(), QStringLiteral("Question"));
            EXPECT_EQ(box->informativeText(), QStringLiteral("Which one?"));
            for (QAbstractButton *button : box->buttons()) {
                // Buttons are matched by their text B0 to B2, so the returned index must equal
                // wanted.
                if (button->text() == QStringLiteral("B%1").arg(wanted))
                    button->click();
            }
        });
        // The alert's first field becomes the box's object name and its third field the
        // informative text, as the timer checks.
        const int answer = AlertRunner::standard().run(
            &parent, {QStringLiteral("Question"), QStringLiteral("Pick"), QStringLiteral("Which one?"),
                      {QStringLiteral("B0"), QStringLiteral("B1"), QStringLiteral("B2")}});
        EXPECT_EQ(answer, wanted);
    }
    // Escape presses the escape button.
    QTimer::singleShot(50, [] {
        if (QWidget *box = QApplication::activeModalWidget())
            QTest::keyClick(box, Qt::Key_Escape);
    });
    // Escape presses the button at escapeButton, index 1 here, so run returns 1.
    Alert alert{QStringLiteral("Escape"), QStringLiteral("m"), {}, {QStringLiteral("B0"), QStringLiteral("B1")}};
    alert.escapeButton = 1;
    EXPECT_EQ(AlertRunner::standard().run(&parent, alert), 1);
}

// SupportWindows creates each window and the server controller on first use and hands back the
// same objects afterwards.
TEST(SupportWindows, CommandsMakeTheirWindowsOnceAndLeadFromDiagnosticsToTheForm)
{
    MemorySettings settings;
    SupportWindows windows(settings.settings.get());
    windows.showAbout();
    AboutWindowController *about = windows.aboutWindowController();
    EXPECT_TRUE(about->isVisible());
    windows.showAbout();
    EXPECT_EQ(windows.aboutWindowController(), about);
    EXPECT_EQ(windows.serverInteractionController(), windows.serverInteractionController());
    EXPECT_EQ(windows.serverInteractionController()->appID(), QStringLiteral("com.quillfen.orvane"));

    // Diagnostics runs modally; its Contact Support button closes it and runs the form.
    QStringList ran;
    // showDiagnostics blocks in the diagnostics window's modal loop, and this timer runs inside
    // it. It schedules the form's timer before clicking Contact Support, so that timer is already
    // waiting when the form's modal loop starts.
    QTimer::singleShot(50, [&] {
        auto *diagnostics = qobject_cast<DiagnosticsWindowController *>(QApplication::activeModalWidget());
        ASSERT_TRUE(diagnostics);
        ran << QStringLiteral("diagnostics");
        QTimer::singleShot(50, [&] {
            auto *form = qobject_cast<ContactSupportWindowController *>(QApplication::activeModalWidget());
            ASSERT_TRUE(form);
            ran << QStringLiteral("form");
            form->cancelButton()->click();
        });
        // The click closes the diagnostics window; the form runs after that modal run ends, and
        // the inner timer cancels it.
        diagnostics->contactSupportButton()->click();
    });
    windows.showDiagnostics();
    // Both steps must run in order within 3 seconds, and the form is hidden again after Cancel.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() == 2; }, 3000));
    EXPECT_EQ(ran, (QStringList{QStringLiteral("diagnostics"), QStringLiteral("form")}));
    EXPECT_FALSE(windows.contactSupportWindowController()->isVisible());
}

} // namespace
} // namespace orvane::test
