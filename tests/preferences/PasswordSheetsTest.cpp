// The three password sheets: when each may be confirmed, what each answers, the
// prompt's attempts and recovery code, the change sheet's alert, and that typed
// passwords do not stay in the fields.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "PreferencesTestSupport.h"
#include "app/PasswordStore.h"
#include "app/SettingsController.h"
#include "preferences/ChangePasswordWindowController.h"
#include "preferences/EnterAndVerifyPasswordWindowController.h"
#include "preferences/EnterPasswordWindowController.h"

using namespace orvane;
using namespace orvane::test;

namespace {

// Fixture that shows a parent window for every sheet and stores "pw1" as the preferences password
// before each test. The verifier it builds forwards each candidate to the settings store's own
// check, so prompts are judged against the store this test set up.
class PasswordSheetsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        parent.resize(400, 300);
        parent.show();
        // Sheets attach to this window, so SetUp waits until the window is exposed. If that times
        // out, the fatal assertion ends SetUp and gtest skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
        env.settings().setPreferencesPassword(QStringLiteral("pw1"));
        // The lambda captures this, so it is valid only while the fixture lives. Each call reads
        // the store at that moment, so a later password change would be seen.
        verifier = [this](const QString &candidate) { return env.settings().checkPreferencesPassword(candidate); };
    }
    // Focuses the field, then replaces its whole text with setText, which emits textChanged
    // without any key events; an empty string clears the field.
    static void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->setText(text);
    }

    PreferencesEnvironment env;
    QWidget parent;
    PasswordSheet::Verifier verifier;
};

TEST_F(PasswordSheetsTest, NewPasswordNeedsTwoEqualEntries)
{
    EnterAndVerifyPasswordWindowController sheet;
    sheet.prepareSheet(&parent);
    sheet.open();
    struct Case {
        const char *first, *second;
        bool enabled;
    };
    // Each row types over both fields, so no text carries between rows. Only the last row, two
    // equal non-empty entries, is expected to enable confirm; the first row shows that two equal
    // empty entries are still refused.
    const Case cases[] = {{"", "", false}, {"abc", "", false}, {"abc", "abd", false}, {"", "abc", false},
                          {"abc", "abc", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.first) + "/" + c.second);
        type(sheet.passwordTextField(), QString::fromLatin1(c.first));
        type(sheet.passwordVerifyTextField(), QString::fromLatin1(c.second));
        EXPECT_EQ(sheet.confirmButton()->isEnabled(), c.enabled);
    }
    // With "abc" left in the first field and "abX" in the second, confirm is disabled, so the
    // Return that follows must leave the sheet open.
    type(sheet.passwordVerifyTextField(), QStringLiteral("abX"));
    QTest::keyClick(sheet.passwordVerifyTextField(), Qt::Key_Return);
    EXPECT_TRUE(sheet.isRunning()) << "Return does nothing while confirm is disabled";
    type(sheet.passwordVerifyTextField(), QStringLiteral("abc"));
    QTest::keyClick(sheet.passwordVerifyTextField(), Qt::Key_Return);
    EXPECT_FALSE(sheet.isRunning());
    // takeEnteredPassword hands back the accepted text, and the two checks after it expect both
    // fields to be empty once the sheet has ended.
    EXPECT_EQ(sheet.takeEnteredPassword().text(), QStringLiteral("abc"));
    EXPECT_TRUE(sheet.passwordTextField()->text().isEmpty()) << "nothing typed stays in the fields";
    EXPECT_TRUE(sheet.passwordVerifyTextField()->text().isEmpty());
}

TEST_F(PasswordSheetsTest, CancelAnswersNothing)
{
    EnterAndVerifyPasswordWindowController sheet;
    sheet.prepareSheet(&parent);
    sheet.open();
    type(sheet.passwordTextField(), QStringLiteral("abc"));
    type(sheet.passwordVerifyTextField(), QStringLiteral("abc"));
    sheet.cancelButton()->click();
    EXPECT_FALSE(sheet.isRunning());
    // Cancelling yields an empty secret even though both fields held matching text.
    EXPECT_TRUE(sheet.takeEnteredPassword().isEmpty());
}

TEST_F(PasswordSheetsTest, ThePromptBeepsAtWrongEntriesAndOffersContactFromTheThird)
{
    // The code is written before the prompt is prepared, because preparing hands the prompt the
    // installation settings that later make "RECOVER-42" acceptable.
    env.setRecoveryCode(QStringLiteral("RECOVER-42"));
    EnterPasswordWindowController prompt;
    prompt.prepareSheetWithVerifier(&parent, verifier, env.services.installation);
    prompt.open();
    // Confirm starts disabled on an empty field and then follows it: one character enables it, and
    // clearing disables it again.
    EXPECT_FALSE(prompt.confirmButton()->isEnabled());
    type(prompt.passwordTextField(), QStringLiteral("x"));
    EXPECT_TRUE(prompt.confirmButton()->isEnabled());
    type(prompt.passwordTextField(), QString());
    EXPECT_FALSE(prompt.confirmButton()->isEnabled());

    // Each of four wrong entries keeps the prompt open, raises the attempt count by exactly one
    // and empties the field. The label is expected hidden after attempts 1 and 2 and visible from
    // attempt 3, so the loop covers both sides of that threshold and one step past it.
    for (int attempt = 1; attempt <= 4; ++attempt) {
        SCOPED_TRACE(attempt);
        type(prompt.passwordTextField(), QStringLiteral("wrong"));
        QTest::keyClick(prompt.passwordTextField(), Qt::Key_Return);
        EXPECT_TRUE(prompt.isRunning());
        EXPECT_EQ(prompt.currentAttemptCount(), quint64(attempt));
        EXPECT_EQ(prompt.labelTextFiled()->isVisible(), attempt >= 3);
        EXPECT_TRUE(prompt.passwordTextField()->text().isEmpty()) << "a refused entry is not kept";
    }
    // The stored password is still accepted after four failures, so wrong attempts do not lock the
    // prompt.
    type(prompt.passwordTextField(), QStringLiteral("pw1"));
    prompt.confirmButton()->click();
    EXPECT_FALSE(prompt.isRunning());
    EXPECT_EQ(prompt.result(), EnterPasswordWindowController::Result::Password);

    // A new run starts over.
    prompt.prepareSheetWithVerifier(&parent, verifier, env.services.installation);
    prompt.open();
    // Preparing and opening again resets the count to 0 and hides the label, so attempts from the
    // earlier run do not carry over.
    EXPECT_EQ(prompt.currentAttemptCount(), 0u);
    EXPECT_FALSE(prompt.labelTextFiled()->isVisible());
    // Typing the recovery code into the same field ends the prompt with RecoveryCode rather than
    // Password, since it differs from the stored "pw1".
    type(prompt.passwordTextField(), QStringLiteral("RECOVER-42"));
    prompt.confirmButton()->click();
    EXPECT_EQ(prompt.result(), EnterPasswordWindowController::Result::RecoveryCode);
}

TEST_F(PasswordSheetsTest, WithoutARecoveryCodeOnlyThePasswordIsAccepted)
{
    // With no installation file written, the configured recovery code is a null string.
    EXPECT_TRUE(EnterPasswordWindowController::recoveryCode(env.services.installation).isNull());
    EnterPasswordWindowController prompt;
    prompt.prepareSheetWithVerifier(&parent, verifier, env.services.installation);
    prompt.open();
    // Each entry is refused and the prompt stays open: the would-be code, a lone space, and the
    // password with a trailing space. The last case shows the entry is not trimmed before it is
    // checked.
    for (const char *entry : {"RECOVER-42", " ", "pw1 "}) {
        type(prompt.passwordTextField(), QString::fromLatin1(entry));
        prompt.confirmButton()->click();
        EXPECT_TRUE(prompt.isRunning()) << entry;
    }
    // An empty configured code counts as none.
    env.setRecoveryCode(QStringLiteral(""));
    EXPECT_TRUE(EnterPasswordWindowController::recoveryCode(env.services.installation).isNull());
    // With no code set, a null candidate is not taken as the recovery code, so an empty entry
    // cannot match an unset code.
    EXPECT_FALSE(EnterPasswordWindowController::isRecoveryCode(QString(), env.services.installation));
    // cancel ends the prompt, which is still open after the refused entries, and its result
    // becomes Cancelled.
    prompt.cancel();
    EXPECT_EQ(prompt.result(), EnterPasswordWindowController::Result::Cancelled);
}

TEST_F(PasswordSheetsTest, TheChangeSheetRefusesAWrongOldPasswordWithAnAlert)
{
    env.setRecoveryCode(QStringLiteral("RECOVER-42"));
    // Counts calls to the handler given to the sheet, so the test can check that the alert's
    // button reaches it exactly once.
    int contactSupport = 0;
    ChangePasswordWindowController sheet;
    sheet.setShowContactSupport([&] { ++contactSupport; });
    sheet.prepareSheetWithVerifier(&parent, verifier);
    sheet.open();
    // The recovery code is typed as the old password, but the verifier checks only the stored
    // password, so this old password is refused.
    type(sheet.oldPasswordTextField(), QStringLiteral("RECOVER-42"));
    type(sheet.passwordTextField(), QStringLiteral("new"));
    // With only the new field filled, confirm stays disabled; the verification field must match it
    // as well.
    EXPECT_FALSE(sheet.confirmButton()->isEnabled());
    type(sheet.passwordVerifyTextField(), QStringLiteral("new"));
    ASSERT_TRUE(sheet.confirmButton()->isEnabled());
    sheet.confirmButton()->click();
    EXPECT_TRUE(sheet.isRunning()) << "the recovery code does not change a password";
    // The refused click keeps the sheet running and leaves an alert the sheet exposes. The fatal
    // assertion stops the test if no alert was made.
    QMessageBox *alert = sheet.incorrectOldPasswordAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->text(), QStringLiteral("The old password is not correct."));
    QAbstractButton *contact = nullptr;
    // Finds the button by its visible text, including the single ellipsis character, so any change
    // to that label makes the lookup fail.
    for (QAbstractButton *button : alert->buttons()) {
        if (button->text() == QStringLiteral("Contact Support…"))
            contact = button;
    }
    ASSERT_NE(contact, nullptr);
    contact->click();
    EXPECT_EQ(contactSupport, 1);
    // Using the contact button does not end the sheet, so the user can try again.
    EXPECT_TRUE(sheet.isRunning());

    // All three fields are typed again, and with the stored old password the same new pair is
    // accepted, so the sheet ends and hands back "new".
    type(sheet.oldPasswordTextField(), QStringLiteral("pw1"));
    type(sheet.passwordTextField(), QStringLiteral("new"));
    type(sheet.passwordVerifyTextField(), QStringLiteral("new"));
    sheet.confirmButton()->click();
    EXPECT_FALSE(sheet.isRunning());
    EXPECT_EQ(sheet.takeEnteredPassword().text(), QStringLiteral("new"));
}

TEST_F(PasswordSheetsTest, ASheetAlreadyOnTheWindowIsEndedFirst)
{
    EnterAndVerifyPasswordWindowController first;
    first.prepareSheet(&parent);
    first.open();
    ASSERT_TRUE(first.isRunning());
    EnterPasswordWindowController second;
    second.prepareSheetWithVerifier(&parent, verifier, env.services.installation);
    // Only preparing the second sheet on the same parent already ends the first one, and the
    // second counts as running even before open is called.
    EXPECT_FALSE(first.isRunning());
    EXPECT_TRUE(second.isRunning());
}

// Covers whole-string comparison, wiping, and taking text out of a field. The "abcd" case shows
// that a matching prefix is not enough for secretsEqual.
TEST(SecretTextTest, SecretsAreComparedWhollyAndWipedWhereNotShared)
{
    EXPECT_TRUE(PasswordStore::secretsEqual(QStringLiteral("abc"), QStringLiteral("abc")));
    EXPECT_FALSE(PasswordStore::secretsEqual(QStringLiteral("abc"), QStringLiteral("abd")));
    EXPECT_FALSE(PasswordStore::secretsEqual(QStringLiteral("abc"), QStringLiteral("abcd")));

    QString secret = QStringLiteral("hunter2");
    // detach gives the string its own buffer, so it is not shared and wipe leaves it null.
    secret.detach();
    PasswordStore::wipe(secret);
    EXPECT_TRUE(secret.isNull());

    QString shared = QStringLiteral("abc");
    shared.detach();
    // Assignment makes copy share shared's buffer through QString's implicit sharing, and wipe
    // must leave the text that copy sees unchanged.
    QString copy = shared;
    PasswordStore::wipe(shared);
    EXPECT_EQ(copy, QStringLiteral("abc")) << "a buffer another string shares is left alone";

    QLineEdit field;
    field.setText(QStringLiteral("typed"));
    // takeFrom moves the text out of the field: the field ends empty and its undo history is
    // cleared, so the typed text cannot be restored with undo.
    const SecretText taken = SecretText::takeFrom(&field);
    EXPECT_EQ(taken.text(), QStringLiteral("typed"));
    EXPECT_TRUE(field.text().isEmpty());
    EXPECT_FALSE(field.isUndoAvailable());
}

} // namespace
