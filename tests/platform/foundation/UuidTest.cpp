/*
 * Checks that uuidString gives the upper-case version-4 form with variant digit 8–B, and a
 * different value on each call.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Uuid.h"

#include <QRegularExpression>

using namespace orvane::platform;

TEST(Uuid, upperCaseAndFresh)
{
    static const QRegularExpression form(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    const QString a = uuidString();
    const QString b = uuidString();
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
}
