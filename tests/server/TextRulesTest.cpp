/*
 * Table-driven checks of the server text helpers: splitting text on a set of separators with quote
 * grouping, strict integer and decimal parsing, decimal formatting, membership in a pipe-delimited
 * mark list, and blank trimming. Each table pairs an input with its expected result, and every
 * input that should be rejected must throw std::runtime_error.
 */
#include "server/TextRules.h"

#include <gtest/gtest.h>

#include <limits>

// Empty pieces are dropped, as with the trailing comma and ",,", and pieces are not trimmed. CR
// and LF split even when they are not in the separator set. Either quote character groups text up
// to its matching partner and stays in the piece.
TEST(TextRules, SplitListTable) {
    const struct {
        QString text, separators;
        QStringList pieces;
    } cases[] = {
        {"a,b,,c,", ",", {"a", "b", "c"}},
        {",,", ",", {}},
        {"", ",", {}},
        {"(1,2)(3, 4)", "(),", {"1", "2", "3", " 4"}}, // not trimmed
        {"a\r\nb\nc\rd", ",", {"a", "b", "c", "d"}},   // CR and LF always split
        {"'x,y',z", ",", {"'x,y'", "z"}},              // quotes group and stay
        {"a\"b,c\"d,e", ",", {"a\"b,c\"d", "e"}},      // a quote inside a piece too
        {"'it\"s,ok',n", ",", {"'it\"s,ok'", "n"}},    // the other quote is plain inside
        {"'open,to end", ",", {"'open,to end"}},       // an unclosed quote runs to the end
        {"'a\nb',c", ",", {"'a\nb'", "c"}},            // line breaks do not split inside
        {"A$B$0;10;20;3!|C$D$", "|", {"A$B$0;10;20;3!", "C$D$"}},
        {QStringLiteral("张三,李四"), ",", {QStringLiteral("张三"), QStringLiteral("李四")}},
        {"no separators", "", {"no separators"}},
    };
    for (const auto& c : cases) {
        // The trace labels any failing expectation with the input text, because the loop itself
        // gives no case number.
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(SplitList(c.text, c.separators), c.pieces);
    }
}

TEST(TextRules, ReadIntegerTable) {
    const struct {
        const char* text;
        int value;
    } good[] = {{"10", 10},
                {"  10", 10},
                {"-5", -5},
                {" +7", 7},
                {"007", 7},
                {"2147483647", 2147483647},
                {"-2147483648", std::numeric_limits<int>::min()}};
    for (const auto& c : good)
        EXPECT_EQ(ReadInteger(c.text), c.value) << c.text;
    // Only leading spaces are tolerated. Trailing blanks, a tab, a newline, a sign parted from its
    // digits, hex and values one past either end of int (2147483648, -2147483649) are all refused.
    for (const char* bad : {"", " ", "10 ", "1.0", "1e3", "abc", "- 5", "+-5", "2147483648", "-2147483649",
                            "99999999999999999999", "0x10", "\t5", "5\n"})
        EXPECT_THROW(ReadInteger(bad), std::runtime_error) << bad;
}

TEST(TextRules, ReadDecimalTable) {
    const struct {
        const char* text;
        double value;
    } good[] = {{"2.5", 2.5},     {" 2.5 ", 2.5}, {"-0.5", -0.5}, {"+3", 3}, {"1e2", 100},
                {"1.5E-1", 0.15}, {"5.", 5},      {".5", 0.5},    {"0", 0},  {"\t7\r", 7}};
    for (const auto& c : good)
        EXPECT_DOUBLE_EQ(ReadDecimal(c.text), c.value) << c.text;
    // Unlike ReadInteger, blanks are accepted on both sides, including tab and CR. A comma as the
    // decimal mark, inf, nan, an overflowing 1e999 and hex are refused.
    for (const char* bad :
         {"", " ", "abc", "2,5", "1e", "1e+", ".", "-", "1.2.3", "5 5", "inf", "nan", "1e999", "0x1A", "3a"})
        EXPECT_THROW(ReadDecimal(bad), std::runtime_error) << bad;
}

// At most 15 significant digits are kept, trailing zeros and the sign of -0 are dropped, and E
// notation takes over from 1e15 upward and below 1e-5: 0.00001 stays plain while 0.000001 becomes
// 1E-6.
TEST(TextRules, DecimalTextTable) {
    const struct {
        double value;
        const char* text;
    } cases[] = {{3, "3"},
                 {2.5, "2.5"},
                 {0, "0"},
                 {-0.0, "0"},
                 {-1.5, "-1.5"},
                 {0.1, "0.1"},
                 {0.1 + 0.2, "0.3"}, // 15 significant digits hide the binary tail
                 {1.0 / 3, "0.333333333333333"},
                 {100, "100"},
                 {123456789012345.0, "123456789012345"},
                 {1e15, "1E15"},
                 {0.00001, "0.00001"},
                 {0.000001, "1E-6"},
                 {1.5e-7, "1.5E-7"},
                 {99.99999999999999, "100"}};
    for (const auto& c : cases)
        EXPECT_EQ(DecimalText(c.value), QString(c.text)) << c.text;
}

TEST(TextRules, MarkConfigMembership) {
    EXPECT_TRUE(MarkConfigContains("|1|10|", 1));
    EXPECT_TRUE(MarkConfigContains("|1|10|", 10));
    EXPECT_FALSE(MarkConfigContains("|1|10|", 0));
    // Entries are compared as numbers, so 3.0 matches "3" and 0.5 matches "0.5".
    EXPECT_TRUE(MarkConfigContains("|0|0.5|3|", 0.5));
    EXPECT_TRUE(MarkConfigContains("|0|0.5|3|", 3.0));
    // A lone separator and an empty string both hold no entries, so nothing matches, not even 0.
    EXPECT_FALSE(MarkConfigContains("|", 0));
    EXPECT_FALSE(MarkConfigContains("", 0));
}

TEST(TextRules, TrimBlanksRemovesOnlyCodesUpTo32) {
    // \x01 is stripped like a space because its code is below 32.
    EXPECT_EQ(TrimBlanks(QStringLiteral(" \t\r\n x y \x01")), QStringLiteral("x y"));
    // U+3000 and U+00A0 are blanks to a reader but lie above 32, so they stay.
    EXPECT_EQ(TrimBlanks(QStringLiteral("\u3000x\u00A0")), QStringLiteral("\u3000x\u00A0"));
    // Text made only of blanks trims to a null QString.
    EXPECT_EQ(TrimBlanks("   "), QString());
}
