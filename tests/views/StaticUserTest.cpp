// The statistics window against scripted answers of a loopback server.
#include "views/UntStaticUser.h"

#include "platform/core/Http.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "server/UntPublic.h"
#include "tests/server/ServerFixture.h"
#include "tests/support/LoopbackServer.h"
#include "views/StatChart.h"
#include "views/StatTable.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using tallyra::test::LoopbackServer;

namespace {

// Wraps row fragments in the <Stat> root element that every scripted answer in these tests uses.
QString Rows(const QString& rows) {
    return QStringLiteral("<Stat>") + rows + QStringLiteral("</Stat>");
}

// Builds one row for the marker's own table. Each argument is placed into the markup as given, so
// callers can pass texts that the window must reject or keep as strings.
QString MeRow(const QString& name, const QString& permission, const QString& count) {
    return QStringLiteral("<Row><UserName>%1</UserName><PermissionName>%2</PermissionName>"
                          "<StudentCount>%3</StudentCount></Row>")
        .arg(name, permission, count);
}

// Builds one row for the per-question table. Passing empty strings yields empty elements, which
// the window keeps as empty (null) fields rather than zeros.
QString SubjectRow(const QString& question, const QString& total, const QString& done, const QString& doing,
                   const QString& max, const QString& min, const QString& avg) {
    return QStringLiteral(
               "<Row><QuestionName>%1</QuestionName><TotalNum>%2</TotalNum><CompNum>%3</CompNum>"
               "<ToNum>%4</ToNum><MaxMark>%5</MaxMark><MinMark>%6</MinMark><AvgMark>%7</AvgMark></Row>")
        .arg(question, total, done, doing, max, min, avg);
}

// Builds one row for the workload table. UserName labels the chart groups, and StudentCount feeds
// the ViewCount field, which is typed as an integer here.
QString CountRow(const QString& name, const QString& count, const QString& doing) {
    return QStringLiteral("<Row><UserName>%1</UserName><StudentCount>%2</StudentCount>"
                          "<DoingCount>%3</DoingCount></Row>")
        .arg(name, count, doing);
}

// Builds one row for the quality table, whose UserName the window cuts to twenty bytes (see the
// name cases below).
QString QualityRow(const QString& id, const QString& name, const QString& max, const QString& min,
                   const QString& avg, const QString& stddev) {
    return QStringLiteral("<Row><UserId>%1</UserId><UserName>%2</UserName><MaxMark>%3</MaxMark>"
                          "<MinMark>%4</MinMark><AvgMark>%5</AvgMark><StddevMark>%6</StddevMark></Row>")
        .arg(id, name, max, min, avg, stddev);
}

// Fixture that scripts a two-row answer for each of the four paths the window requests. The ctx
// and server come from ServerContextTest, and the parameterised suites below override single
// answers before showing the window.
class StaticUserTest : public ServerContextTest {
protected:
    // The base SetUp must run first so that ctx and server exist before they are set. QuestionId
    // "SX17" makes the subject request carry its first two characters, "SX".
    void SetUp() override {
        ServerContextTest::SetUp();
        ctx.UserId = QStringLiteral("t01");
        ctx.QuestionId = QStringLiteral("SX17");
        server.SetAnswer("/StaticUser", LoopbackServer::Xml(Rows(MeRow("张老师", "数学 第17题 二评", "12") +
                                                                 MeRow("张老师", "数学 第3题 填空", "0"))));
        server.SetAnswer("/StatSubject", LoopbackServer::Xml(Rows(
                                             SubjectRow(" 第17题 ", "50", "12", "3", "12", "0.5", "6.25") +
                                             SubjectRow("第3题", "50", "0", "0", "", "", ""))));
        server.SetAnswer("/QueryStatUserCount", LoopbackServer::Xml(Rows(CountRow("张老师", "12", "2") +
                                                                         CountRow("王老师", "7", "0"))));
        server.SetAnswer("/QueryQuality",
                         LoopbackServer::Xml(Rows(QualityRow("t01", "张老师", "12", "3", "7.5", "2.1") +
                                                  QualityRow("t02", "王老师", "10", "0", "5", "3"))));
    }

    // Returns each requested target without its query string, in request order. For example,
    // "/StaticUser?UserId=t01" gives "/StaticUser"; with no '?', indexOf is -1 and left(-1) keeps
    // the whole target.
    QStringList Paths() const {
        QStringList paths;
        for (const QByteArray& t : server.Targets())
            paths.append(QString::fromLatin1(t.left(t.indexOf('?'))));
        return paths;
    }

    // The tests read its recorded calls to learn which messages the window raised, and with what
    // title and text.
    platform::ScriptedPrompt prompt;
};

// The inner block bounds the window's lifetime, so the check after it sees what destruction does
// to ctx.StaticUserOpen.
TEST_F(StaticUserTest, ShowFetchesTheFourTablesInOrderAndFillsGridsAndCharts) {
    {
        TFrmStaticUser w(ctx);
        // Constructing the window fetches nothing; rows only arrive on show.
        EXPECT_EQ(w.StaticMe->RowCount(), 0);
        w.show();
        EXPECT_TRUE(ctx.StaticUserOpen);
        EXPECT_TRUE(prompt.calls.isEmpty());
        // The four requests go out in this fixed order, each as soon as show runs. The subject one
        // uses only "SX" from "SX17".
        EXPECT_EQ(server.Targets(), (QList<QByteArray>{"/StaticUser?UserId=t01", "/StatSubject?Subject=SX",
                                                       "/QueryStatUserCount?QuestionID=SX17",
                                                       "/QueryQuality?QuestionID=SX17"}));

        // Values are trimmed and typed; an empty element leaves the field empty.
        ASSERT_EQ(w.StaticMe->RowCount(), 2);
        EXPECT_EQ(w.StaticMe->Value(1, "Permission"), QVariant(QStringLiteral("数学 第3题 填空")));
        // In the marker's own table ViewCount stays the text "12", while the workload table stores
        // the same element as the integer 12.
        EXPECT_EQ(w.StaticMe->Value(0, "ViewCount"), QVariant(QStringLiteral("12")));
        ASSERT_EQ(w.StaticMeSubject->RowCount(), 2);
        // The padded " 第17题 " comes back trimmed.
        EXPECT_EQ(w.StaticMeSubject->Value(0, "Question"), QVariant(QStringLiteral("第17题")));
        EXPECT_EQ(w.StaticMeSubject->Value(0, "TotalCount"), QVariant(50));
        EXPECT_EQ(w.StaticMeSubject->Value(0, "MinScore"), QVariant(0.5));
        // The second row's empty MaxMark element leaves MaxScore null, not 0.
        EXPECT_TRUE(w.StaticMeSubject->Value(1, "MaxScore").isNull());
        EXPECT_EQ(w.QueryQuality->Value(1, "TeacherID"), QVariant(QStringLiteral("t02")));
        // The field Avg is expected to hold 2.1, the text sent as StddevMark for the first
        // teacher.
        EXPECT_EQ(w.QueryQuality->Value(0, "Avg"), QVariant(2.1));

        // Grids: titles, widths, the texts shown.
        QTableView* grid = w.RzDBGrid2;
        // The grid's model is the table object itself, so the header and cell checks below read
        // the table's own display data.
        EXPECT_EQ(grid->model(), w.StaticMeSubject);
        EXPECT_EQ(grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("题组"));
        EXPECT_EQ(grid->model()->headerData(6, Qt::Horizontal).toString(), QStringLiteral("平均分"));
        EXPECT_EQ(grid->columnWidth(0), 200);
        EXPECT_EQ(grid->columnWidth(4), 50);
        EXPECT_EQ(grid->model()->index(0, 6).data().toString(), QStringLiteral("6.25"));
        // A null score is shown as an empty cell, while 6.25 above shows as written.
        EXPECT_EQ(grid->model()->index(1, 4).data().toString(), QString());
        EXPECT_EQ(w.RzDBGrid1->columnWidth(1), 250);
        EXPECT_EQ(w.RzDBGrid3->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("批阅总数"));
        EXPECT_EQ(w.RzDBGrid4->model()->headerData(5, Qt::Horizontal).toString(), QStringLiteral("均方差"));
        EXPECT_EQ(w.RzDBGrid4->columnWidth(1), 150);

        // Charts: one group per row, one bar per series, labels from the label field.
        EXPECT_EQ(w.DBChartMeSubject->chart()->title(), QStringLiteral("评卷全局统计"));
        // Group labels follow row order and use the trimmed question text.
        EXPECT_EQ(w.DBChartMeSubject->Labels(), (QStringList{"第17题", "第3题"}));
        QBarSet* finished = w.DBChartMeSubject->Set("Series2");
        // The ASSERT stops the test before the pointer is dereferenced if no series has this id.
        ASSERT_NE(finished, nullptr);
        EXPECT_EQ(finished->label(), QStringLiteral("已完成"));
        // Bars of Series2 carry CompNum per row: 12 for the first question and 0 for the second.
        EXPECT_EQ(finished->at(0), 12);
        EXPECT_EQ(finished->at(1), 0);
        EXPECT_TRUE(w.DBChartMeSubject->Bars()->isLabelsVisible());
        // Series4 of DBChart1 draws StudentCount, so its second bar is 王老师's 7.
        EXPECT_EQ(w.DBChart1->Set("Series4")->at(1), 7);
        EXPECT_EQ(w.DBChart1->Labels(), (QStringList{"张老师", "王老师"}));
        EXPECT_EQ(w.DBChart2->chart()->title(), QStringLiteral("工作量统计"));
        EXPECT_EQ(w.DBChart2->Bars()->count(), 4);
        EXPECT_EQ(w.DBChart2->Set("Series7")->color(), QColor(Qt::blue));
        // Series6 shows 7.5 for the first teacher, the value sent as AvgMark.
        EXPECT_EQ(w.DBChart2->Set("Series6")->at(0), 7.5);
        EXPECT_EQ(w.DBChart2->Labels(), (QStringList{"张老师", "王老师"}));

        EXPECT_EQ(w.windowTitle(), QStringLiteral("用户统计"));
        EXPECT_EQ(w.size(), QSize(547, 406));
        ASSERT_EQ(w.RzPageControl1->count(), 4);
        EXPECT_EQ(w.RzPageControl1->tabText(3), QStringLiteral("本题评卷质量"));
        EXPECT_EQ(w.RzPageControl1->currentIndex(), 0);

        // Showing again fetches again and replaces the rows.
        w.close();
        EXPECT_TRUE(ctx.StaticUserOpen);
        // Clearing the targets makes the count below cover just the second showing.
        server.ClearTargets();
        w.show();
        EXPECT_EQ(server.RequestCount(), 4);
        // Two rows, not four: each showing replaces the rows instead of appending to them.
        EXPECT_EQ(w.StaticMe->RowCount(), 2);
    }
    EXPECT_FALSE(ctx.StaticUserOpen);
}

// Tries every usual way to start editing (double click, F2, typing) and expects no visible editor
// and an unchanged integer 12.
TEST_F(StaticUserTest, GridsDoNotEdit) {
    TFrmStaticUser w(ctx);
    w.show();
    QTableView* grid = w.RzDBGrid3;
    const QModelIndex cell = grid->model()->index(0, 1);
    EXPECT_FALSE(cell.flags() & Qt::ItemIsEditable);
    w.RzPageControl1->setCurrentIndex(2);
    grid->setCurrentIndex(cell);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClicks(grid, "99");
    const QLineEdit* editor = grid->findChild<QLineEdit*>();
    EXPECT_TRUE(editor == nullptr || !editor->isVisible());
    EXPECT_EQ(w.QueryStatUserCount->Value(0, "ViewCount"), QVariant(12));
}

// With a one-character QuestionId the subject parameter is that whole character; value(1) picks
// the second request, the subject one.
TEST_F(StaticUserTest, AQuestionIdOfOneCharacterIsTheWholeSubject) {
    ctx.QuestionId = QStringLiteral("S");
    TFrmStaticUser w(ctx);
    w.show();
    EXPECT_EQ(server.Targets().value(1), QByteArray("/StatSubject?Subject=S"));
}

struct AnswerCase {
    const char* name;
    QByteArray body;
    // Expected row count of the workload table after the second showing.
    int rowsAfter; // rows of the workload table after the second showing
};
// Gives gtest the case name to print, instead of the raw body bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class StaticUserAnswerTest : public StaticUserTest, public ::testing::WithParamInterface<AnswerCase> {};

// The first showing fills two rows; the second uses the case's body. A body the window skips
// leaves the table as it was, while a parsed one replaces its rows. In every case no message is
// raised and the next request still runs.
TEST_P(StaticUserAnswerTest, AnAnswerElementIsNeededToTouchTheTable) {
    TFrmStaticUser w(ctx);
    w.show();
    ASSERT_EQ(w.QueryStatUserCount->RowCount(), 2);
    w.close();
    // The body is sent exactly as given in the case.
    server.SetAnswer("/QueryStatUserCount", LoopbackServer::Answer{GetParam().body});
    // A distinct quality row proves that the request after the workload one was sent and applied.
    server.SetAnswer("/QueryQuality",
                     LoopbackServer::Xml(Rows(QualityRow("t03", "赵老师", "1", "1", "1", "0"))));
    w.show();
    EXPECT_TRUE(prompt.calls.isEmpty());
    EXPECT_EQ(w.QueryStatUserCount->RowCount(), GetParam().rowsAfter);
    EXPECT_EQ(w.DBChart1->Set("Series4")->count(), GetParam().rowsAfter);
    // The next request went out and filled its table.
    ASSERT_EQ(w.QueryQuality->RowCount(), 1);
    EXPECT_EQ(w.QueryQuality->Value(0, "TeacherID"), QVariant(QStringLiteral("t03")));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, StaticUserAnswerTest,
    ::testing::Values(AnswerCase{"noDeclaration", "<Stat><Row><UserName>x</UserName></Row></Stat>", 2},
                      AnswerCase{"rootWithoutRows", LoopbackServer::GbkXml("<Stat/>"), 0},
                      AnswerCase{"commentAndTextBetweenRows",
                                 LoopbackServer::GbkXml("<Stat><!-- c -->x<Row><UserName>a</UserName>"
                                                        "<StudentCount>1</StudentCount></Row></Stat>"),
                                 1}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    const char* path;
    LoopbackServer::Answer answer;
    // Only checked when non-empty; otherwise any non-empty text passes.
    QString message; // empty: any text
    // Equals the 1-based position of the failing path in the request order, since later requests
    // are not sent.
    int requests;    // requests sent in all
};
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class StaticUserErrorTest : public StaticUserTest, public ::testing::WithParamInterface<ErrorCase> {};

// The failing path's answer replaces its scripted one. Exactly one message appears, and the
// quality table, requested last, stays empty.
TEST_P(StaticUserErrorTest, TheFirstErrorIsReportedAndStopsTheLaterRequests) {
    server.SetAnswer(GetParam().path, GetParam().answer);
    TFrmStaticUser w(ctx);
    w.show();
    EXPECT_EQ(server.RequestCount(), GetParam().requests);
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_EQ(prompt.calls[0].title, QStringLiteral("提示信息"));
    EXPECT_FALSE(prompt.calls[0].text.isEmpty());
    if (!GetParam().message.isEmpty()) {
        EXPECT_EQ(prompt.calls[0].text, GetParam().message);
    }
    EXPECT_EQ(w.QueryQuality->RowCount(), 0);
    // Tables filled before the error keep their rows.
    if (GetParam().requests > 1) {
        EXPECT_EQ(w.StaticMe->RowCount(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Errors, StaticUserErrorTest,
    ::testing::Values(
        ErrorCase{"badInteger", "/QueryStatUserCount",
                  LoopbackServer::Xml(Rows(CountRow("张老师", "12a", "0"))),
                  "'12a' is not a valid integer value for field 'ViewCount'", 3},
        ErrorCase{"badFloat", "/StatSubject",
                  LoopbackServer::Xml(Rows(SubjectRow("第17题", "1", "1", "0", "1,5", "0", "0"))),
                  "'1,5' is not a valid floating point value for field 'MaxScore'", 2},
        ErrorCase{"integerTooLarge", "/StatSubject",
                  LoopbackServer::Xml(Rows(SubjectRow("第17题", "2147483648", "1", "0", "1", "0", "0"))),
                  "'2147483648' is not a valid integer value for field 'TotalCount'", 2},
        ErrorCase{"emptyAnswer", "/StaticUser", LoopbackServer::Answer{""}, {}, 1},
        ErrorCase{"notWellFormed",
                  "/StatSubject",
                  LoopbackServer::Answer{"<?xml version=\"1.0\"?><Stat><Row>"},
                  {},
                  2},
        ErrorCase{"serverError", "/QueryStatUserCount", LoopbackServer::Status(500), {}, 3},
        ErrorCase{"rowValueHoldingElements",
                  "/StaticUser",
                  LoopbackServer::Xml(Rows("<Row><UserName><b>x</b></UserName></Row>")),
                  {},
                  1}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows parsed before a bad value remain: the first row is kept, the bad second row stops parsing,
// and the third is never appended. The chart follows the table's rows.
TEST_F(StaticUserTest, RowsAppendedBeforeABadValueStay) {
    server.SetAnswer("/QueryStatUserCount",
                     LoopbackServer::Xml(Rows(CountRow("张老师", "12", "0") + CountRow("王老师", "x", "0") +
                                              CountRow("赵老师", "3", "0"))));
    TFrmStaticUser w(ctx);
    w.show();
    ASSERT_EQ(w.QueryStatUserCount->RowCount(), 1);
    EXPECT_EQ(w.QueryStatUserCount->Value(0, "Teacher"), QVariant(QStringLiteral("张老师")));
    EXPECT_EQ(w.DBChart1->Labels(), QStringList{"张老师"});
    // The same text is a plain string in the marker's own table.
    server.SetAnswer("/StaticUser", LoopbackServer::Xml(Rows(MeRow("张老师", "p", "x"))));
    w.close();
    w.show();
    EXPECT_EQ(w.StaticMe->Value(0, "ViewCount"), QVariant(QStringLiteral("x")));
}

struct NameCase {
    const char* name;
    QString teacher;
    // Counts each Chinese character as two bytes and each ASCII character as one. Characters are
    // dropped whole, never split.
    QString cut; // as kept by the quality table (20 bytes)
};
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class StaticUserNameTest : public StaticUserTest, public ::testing::WithParamInterface<NameCase> {};

// Only the quality table cuts the name; the workload table keeps it whole. DBChart2 takes its
// labels from the cut names.
TEST_P(StaticUserNameTest, ATeacherNameIsCutToTwentyBytesInTheQualityTableOnly) {
    const QString teacher = GetParam().teacher;
    server.SetAnswer("/QueryStatUserCount", LoopbackServer::Xml(Rows(CountRow(teacher, "1", "0"))));
    server.SetAnswer("/QueryQuality",
                     LoopbackServer::Xml(Rows(QualityRow("t01", teacher, "1", "1", "1", "0"))));
    TFrmStaticUser w(ctx);
    w.show();
    EXPECT_EQ(w.QueryQuality->Value(0, "Teacher").toString(), GetParam().cut);
    EXPECT_EQ(w.QueryStatUserCount->Value(0, "Teacher").toString(), teacher);
    EXPECT_EQ(w.DBChart2->Labels(), QStringList{GetParam().cut});
}

INSTANTIATE_TEST_SUITE_P(
    Names, StaticUserNameTest,
    ::testing::Values(NameCase{"tenChineseFit", "一二三四五六七八九十", "一二三四五六七八九十"},
                      NameCase{"elevenChinese", "一二三四五六七八九十百", "一二三四五六七八九十"},
                      NameCase{"oddByteNeverSplitsACharacter", "a一二三四五六七八九十",
                               "a一二三四五六七八九"},
                      NameCase{"ascii", "abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses a table and chart directly without the window. The chart follows appends and clears of the
// table it is bound to.
TEST(StatTableTest, RepeatedAndEmptyLabelsKeepOneBarGroupPerRow) {
    StatTable table("T", {{"Name", StatFieldType::String, 10}, {"N", StatFieldType::Integer}});
    // Labels come from the Name field, and series S draws field N in red.
    StatBarChart chart(table, "c", "Name", {{"S", "s", Qt::red, "N"}});
    table.AppendRow({"a", "1"});
    table.AppendRow({"a", "2"});
    table.AppendRow({"", ""});
    EXPECT_EQ(chart.Labels(), (QStringList{"a", "a", ""}));
    ASSERT_EQ(chart.Set("S")->count(), 3);
    // The empty integer becomes a bar of height 0, yet it still adds a group with an empty label.
    EXPECT_EQ(chart.Set("S")->at(2), 0); // an empty value is a bar of 0
    table.Clear();
    // Clearing the table empties the chart's series as well.
    EXPECT_EQ(chart.Set("S")->count(), 0);
}

} // namespace
