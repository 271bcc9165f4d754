/*
 * Checks that the first adapter address is empty or twelve upper-case hex digits, never all zeros,
 * equals AdapterAddress(0), and that negative or huge indexes give an empty string.
 */
#include "platform/core/AdapterAddress.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(AdapterAddress, TwelveUpperCaseHexDigitsOrEmpty) {
    const QString first = platform::FirstAdapterAddress();
    EXPECT_TRUE(first.isEmpty() || QRegularExpression("^[0-9A-F]{12}$").match(first).hasMatch())
        << first.toStdString();
    EXPECT_NE(first, QStringLiteral("000000000000"));
    EXPECT_EQ(platform::AdapterAddress(0), first);
    EXPECT_TRUE(platform::AdapterAddress(-1).isEmpty());
    EXPECT_TRUE(platform::AdapterAddress(100000).isEmpty());
}
