// Statistics and commentary answers computed from what the marker submitted.
#include "DemoServerFixture.h"

#include "platform/core/Prompt.h"
#include "server/TextRules.h"

namespace {

// Row i of an answer as element name -> text, for the names asked.
QStringList Row(const platform::XmlNode& answer, int i, const QStringList& names) {
    // Values come out in the order of names, so each check can compare a whole row with one
    // QStringList literal.
    QStringList values;
    for (const QString& name : names)
        values << answer.Child(i).ChildValue(name);
    return values;
}

} // namespace

TEST_F(DemoServerTest, StatisticsCountWhatWasSubmitted) {
    ASSERT_TRUE(Open("SX1702"));
    platform::ScriptedPrompt prompt;
    // Two papers are submitted, marked 9 and 6, which gives the expected figures: max 9, min 6,
    // mean 7.5, and population standard deviation 1.5 (each mark is 1.5 from the mean).
    for (const double mark : {9.0, 6.0}) {
        ASSERT_TRUE(ctx.GetQuestion());
        ASSERT_TRUE(ctx.SaveSymbol("1%3A3%7C", "0;100;60;3!", mark, "0", ""));
    }
    // A third paper is fetched but never saved, so it counts in the "doing" figures and not in the
    // submitted ones.
    ASSERT_TRUE(ctx.GetQuestion()); // held, not yet submitted

    const auto mine = Read("/StaticUser?UserId=marker");
    // Three rows come back, and only the first counts the two saved papers; the next row reads
    // "0".
    ASSERT_EQ(mine.ChildCount(), 3);
    EXPECT_EQ(Row(mine, 0, {"UserName", "PermissionName", "StudentCount"}),
              (QStringList{QStringLiteral("张老师"), QStringLiteral("数学 第17题 二评"), "2"}));
    EXPECT_EQ(mine.Child(1).ChildValue("StudentCount"), "0");

    const QStringList figures = {"QuestionName", "TotalNum", "CompNum", "ToNum",
                                 "MaxMark",      "MinMark",  "AvgMark"};
    // The subject code is the first two characters of the question id, for example "SX17" gives
    // "SX".
    const auto subject = Read("/StatSubject?Subject=" + ctx.QuestionId.left(2));
    ASSERT_EQ(subject.ChildCount(), 3);
    EXPECT_EQ(Row(subject, 0, figures), (QStringList{ctx.QuestionTitle, "8", "2", "1", "9", "6", "7.5"}));
    // A question with no submitted papers reports zero counts and blank max, min and average
    // rather than zeros.
    EXPECT_EQ(Row(subject, 1, figures).mid(2), (QStringList{"0", "0", "", "", ""}));

    const auto workload = Read("/QueryStatUserCount?QuestionID=" + ctx.QuestionId);
    ASSERT_EQ(workload.ChildCount(), 1);
    EXPECT_EQ(Row(workload, 0, {"UserName", "StudentCount", "DoingCount"}),
              (QStringList{QStringLiteral("张老师"), "2", "1"}));

    const auto quality = Read("/QueryQuality?QuestionID=" + ctx.QuestionId);
    ASSERT_EQ(quality.ChildCount(), 1);
    EXPECT_EQ(Row(quality, 0, {"UserId", "UserName", "MaxMark", "MinMark", "AvgMark", "StddevMark"}),
              (QStringList{"marker", QStringLiteral("张老师"), "9", "6", "7.5", "1.5"}));
}

TEST_F(DemoServerTest, CommentaryListsStudentsWithTheirTurns) {
    ASSERT_TRUE(Open("SX1702"));
    platform::ScriptedPrompt prompt;
    ASSERT_TRUE(ctx.GetQuestion());
    // The id is kept so the reviewer's first student row can be matched to the paper marked here.
    const QString marked = ctx.StudentId;
    const QString tag = QStringLiteral("0;100;60;3!2;300;280;很好!");
    ASSERT_TRUE(ctx.SaveSymbol("1%3A8%7C", tag, 8, "0", ""));
    // The marker's cut text is read here so it can be compared with what the reviewer's
    // GetCutParam returns.
    const QString cuts = Read("/GetParam?UserId=marker&PermissionId=SX1702&OperMac=").ChildValue("Cut");

    ASSERT_TRUE(Login("reviewer", "1234", "D"));
    const auto subjects = Read("/QuerySubject?UserId=reviewer&OperMac=");
    ASSERT_EQ(subjects.ChildCount(), 1);
    EXPECT_EQ(subjects.Child(0).ChildValue("Subject"), QStringLiteral("SX:数学"));
    const auto classes = Read("/QueryClass?SubjectId=SX&OperMac=");
    ASSERT_EQ(classes.ChildCount(), 2);
    EXPECT_EQ(classes.Child(0).ChildValue("Class"), QStringLiteral("07:高二(7)班"));
    const auto questions = Read("/QueryQuestion?SubjectId=SX&OperMac=");
    ASSERT_EQ(questions.ChildCount(), 3);
    EXPECT_EQ(Row(questions, 0, {"QuestionId", "QuestionName"}),
              (QStringList{"SX17", QStringLiteral("第17题 函数的单调性与最值")}));

    const auto cutParam = Read("/GetCutParam?Questionid=SX17&OperMac=");
    EXPECT_EQ(cutParam.ChildValue("Cut"), cuts);
    EXPECT_EQ(SplitList(cutParam.ChildValue("Paper"), ","),
              (QStringList{"D:\\ScanImages", "5", "2", "2", "2", "SX17", QStringLiteral("自动"),
                           QStringLiteral("是")}));

    const auto students = Read("/QueryStQuestion?Questionid=SX17&ClassId=07&OperMac=");
    ASSERT_EQ(students.ChildCount(), 4);
    EXPECT_EQ(Row(students, 0, {"StudentId", "Name", "Lastmark"}),
              (QStringList{marked, QStringLiteral("陈晓明"), "8"}));
    // Turns are separated by "|" and their fields by "$"; turning "$" into "&" lets SplitList take
    // the fields of each turn apart.
    const QStringList turns = SplitList(students.Child(0).ChildValue("AllTurnInfo").replace('$', '&'), "|");
    ASSERT_EQ(turns.size(), 3);
    // The third turn is this run's: marker name, mark 8, and the saved tag exactly as sent.
    EXPECT_EQ(SplitList(turns[2], "&"), (QStringList{QStringLiteral("张老师"), "8", tag}));
    // Students nobody marked in this run show the earlier turns only.
    EXPECT_EQ(SplitList(students.Child(1).ChildValue("AllTurnInfo"), "|").size(), 2);
}
