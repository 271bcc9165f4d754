#include "platform/core/Gbk.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Gbk, RoundTripsChineseAndCountsTwoBytesEach) {
    const QString text = QStringLiteral("成功 A1");
    EXPECT_EQ(ToGbk(text), QByteArray("\xB3\xC9\xB9\xA6 A1"));
    EXPECT_EQ(FromGbk(ToGbk(text)), text);
    EXPECT_EQ(GbkLength(text), 7);
}

TEST(Gbk, BadBytesAndUnmappableCharactersAreReplacedNotLost) {
    EXPECT_EQ(FromGbk(QByteArray("a\xFF"
                                 "b")),
              QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(ToGbk(QStringLiteral("x\U0001F600y")), QByteArray("x?y"));
    EXPECT_TRUE(ToGbk(QString()).isEmpty());
}
