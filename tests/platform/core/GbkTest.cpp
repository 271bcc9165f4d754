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
    // A lead byte without a trail byte, and a lead byte before an ASCII letter that cannot be a trail.
    EXPECT_EQ(FromGbk(QByteArray("a\xB3")), QStringLiteral("a\uFFFD"));
    EXPECT_EQ(FromGbk(QByteArray("\xB3\x20\xB3\xC9")), QStringLiteral("\uFFFD 成"));
    // A well-formed two-byte code the table does not know is one character: the next one keeps its bytes.
    EXPECT_EQ(FromGbk(QByteArray("a\xD7\xFA"
                                 "b")),
              QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(ToGbk(QStringLiteral("x\U0001F600y")), QByteArray("x?y"));
    EXPECT_TRUE(ToGbk(QString()).isEmpty());
}

// The user-defined areas in the order code page 936 numbers them into the private-use characters.
struct UserDefinedArea {
    int leadFirst, leadLast, trailFirst, trailLast;
    char16_t first;
};
const UserDefinedArea kAreas[] = {
    {0xAA, 0xAF, 0xA1, 0xFE, 0xE000},
    {0xF8, 0xFE, 0xA1, 0xFE, 0xE234},
    {0xA1, 0xA7, 0x40, 0xA0, 0xE4C6},
};

TEST(Gbk, EveryUserDefinedCodeIsItsPrivateUseCharacterAndGoesBackAsTheSameBytes) {
    char16_t expected = 0xE000;
    QByteArray allBytes;
    QString allText;
    for (const UserDefinedArea& area : kAreas) {
        ASSERT_EQ(expected, area.first);
        for (int lead = area.leadFirst; lead <= area.leadLast; ++lead) {
            for (int trail = area.trailFirst; trail <= area.trailLast; ++trail) {
                if (trail == 0x7F) continue;
                QByteArray bytes;
                bytes.append(static_cast<char>(lead));
                bytes.append(static_cast<char>(trail));
                SCOPED_TRACE(bytes.toHex().toStdString());
                const QString text = FromGbk(bytes);
                ASSERT_EQ(text, QString(QChar(expected)));
                ASSERT_EQ(ToGbk(text), bytes);
                ASSERT_EQ(GbkLength(text), 2);
                allBytes += bytes;
                allText += QChar(expected);
                ++expected;
            }
        }
    }
    EXPECT_EQ(expected, 0xE766);
    EXPECT_EQ(FromGbk(allBytes), allText);
    EXPECT_EQ(ToGbk(allText), allBytes);
    // Private-use characters past the areas have no GBK code.
    EXPECT_EQ(ToGbk(QString(QChar(0xE766))), QByteArray("?"));
}

TEST(Gbk, UserDefinedCodesAmongChineseAndAscii) {
    // "张" + area 1 + "A1" + area 3 (trail below 7F and above it) + area 2 + "成功"; the user-defined
    // codes sit right after lead bytes, trail bytes and ASCII, so the framing must hold everywhere.
    const QByteArray bytes("\xD5\xC5\xAA\xA1"
                           "A1\xA1\x40\xA1\x80\xFE\xFE\xB3\xC9\xB9\xA6"
                           "?");
    const QString text = QStringLiteral("张\uE000A1\uE4C6\uE505\uE4C5成功?");
    EXPECT_EQ(FromGbk(bytes), text);
    EXPECT_EQ(ToGbk(text), bytes);
    EXPECT_EQ(GbkLength(text), bytes.size());
}

TEST(Gbk, ACharacterSetTheSystemCannotConvertIsAnError) {
    EXPECT_THROW(GbkCodec("NO-SUCH-CHARSET"), GbkError);
    GbkCodec gbk("GBK");
    EXPECT_EQ(gbk.Decode(gbk.Encode(QStringLiteral("成\uE233"))), QStringLiteral("成\uE233"));
    EXPECT_NO_THROW(CheckGbk());
}
