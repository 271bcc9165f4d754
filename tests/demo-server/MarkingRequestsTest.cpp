// The marking system's requests answered by the demo server, read by the client's own server layer.
#include "DemoServerFixture.h"

#include "platform/core/Prompt.h"
#include "platform/ui/JpegDecode.h"
#include "server/TextRules.h"

#include <QRect>

namespace {

// Turns the exclusive right and bottom edges into QRect's inclusive corner: FrameLeft 10 and
// FrameRight 20 give a width of 10 and a right() of 19.
QRect FrameOf(const TSubQuestion& k) {
    return QRect(QPoint(k.FrameLeft, k.FrameTop), QPoint(k.FrameRight - 1, k.FrameBottom - 1));
}

// Returns the position of the permission with this id in the context's list, or -1 when no entry
// matches.
int IndexOfPermission(const TPublicFuctionObject& ctx, const QString& id) {
    for (qsizetype i = 0; i < ctx.Permissions.size(); ++i)
        if (ctx.Permissions[i].PermissionId == id) return static_cast<int>(i);
    return -1;
}

} // namespace

TEST_F(DemoServerTest, LoginAnswersEveryAccount) {
    const struct {
        QString user, password, type;
        bool ok;
        QString descrip;
    } cases[] = {
        {"marker", "1234", "P", true, ""},
        {"reviewer", "1234", "D", true, ""},
        {"reviewer", "1234", "P", false, QStringLiteral("该帐号只能登录点评系统")},
        {"marker", "12345", "P", false, QStringLiteral("密码错误,请重新输入")},
        {"nobody", "1234", "P", false, QStringLiteral("用户名不存在")},
        {"guest", "1234", "P", false, QStringLiteral("您没有批阅权限,请联系管理员")}, // the client's own text
    };
    for (const auto& c : cases) {
        // A fresh context per case keeps one case's Descrip from carrying into the next; it shares
        // the fixture's HTTP client and XML document.
        TPublicFuctionObject fresh(http, xml);
        fresh.BaseUrl = ctx.BaseUrl;
        EXPECT_EQ(fresh.ValidateUser(c.user, c.password, c.type), c.ok) << c.user.toStdString();
        EXPECT_EQ(fresh.Descrip, c.descrip) << c.user.toStdString();
    }

    // The marker account has three permissions; the first is checked field by field as the login
    // answer gives it.
    ASSERT_TRUE(Login());
    EXPECT_EQ(ctx.UserName, QStringLiteral("张老师"));
    ASSERT_EQ(ctx.Permissions.size(), 3);
    EXPECT_EQ(ctx.Permissions[0].PermissionId, QStringLiteral("SX1702"));
    EXPECT_EQ(ctx.Permissions[0].PermissionName, QStringLiteral("数学 第17题 二评"));
    EXPECT_EQ(ctx.Permissions[0].MarkConfig, QStringLiteral("|0|1|2|3|4|"));
    EXPECT_EQ(ctx.Permissions[0].BufferSize, 10);
}

TEST_F(DemoServerTest, QuestionParametersMatchTheDataSet) {
    ASSERT_TRUE(Login());
    // Every permission is loaded in turn into the same context, so each GetParam must replace the
    // cuts and sub-questions of the previous one rather than add to them.
    for (const auto& p : data().permissions) {
        SCOPED_TRACE(p.permissionId.toStdString());
        ASSERT_TRUE(ctx.GetParam(p.permissionId));
        EXPECT_EQ(ctx.FullMark, p.fullMark);
        EXPECT_EQ(ctx.ScoreStep, p.scoreStep);
        EXPECT_EQ(ctx.MarkType, p.markType);
        EXPECT_EQ(ctx.MarkTimes, p.markTimes);
        EXPECT_EQ(ctx.InputMode, p.inputMode);
        EXPECT_EQ(ctx.CutMode, p.cutMode);
        EXPECT_EQ(ctx.MaskInfo, p.maskInfo);
        EXPECT_EQ(ctx.QuestionId, p.questionId);
        EXPECT_EQ(ctx.QuestionTitle, p.questionName);
        // The demo data gives every permission the same image root and two pages.
        EXPECT_EQ(ctx.ImageRoot, QStringLiteral("D:\\ScanImages"));
        EXPECT_EQ(ctx.PaperPageCount, 2);
        // ImageSlots holds one more entry than the permission's page views.
        EXPECT_EQ(ctx.ImageSlots.size(), p.pageViewCount + 1);
        ASSERT_EQ(ctx.Cuts.size(), static_cast<qsizetype>(p.cuts.size()));
        for (size_t i = 0; i < p.cuts.size(); ++i) {
            const TCutRecord& c = ctx.Cuts[static_cast<qsizetype>(i)];
            // Cut edges are exclusive, converted the same way as in FrameOf.
            EXPECT_EQ(QRect(QPoint(c.CutLeft, c.CutTop), QPoint(c.CutRight - 1, c.CutBottom - 1)),
                      p.cuts[i].rect);
            EXPECT_EQ(c.PageNo, p.cuts[i].pageNo);
            EXPECT_EQ(c.ImageNo, p.cuts[i].imageNo);
        }
        ASSERT_EQ(ctx.SubQuestions.size(), static_cast<qsizetype>(p.points.size()));
        // Each sub-question's score position lies inside its own frame.
        for (const TSubQuestion& k : ctx.SubQuestions)
            EXPECT_TRUE(FrameOf(k).contains(k.ScoreX, k.ScoreY)) << k.SubName.toStdString();
    }

    // The shapes the later windows rely on.
    ASSERT_TRUE(ctx.GetParam("SX1702"));
    EXPECT_EQ(ctx.SubQuestions.size(), 3);
    ASSERT_EQ(ctx.Cuts.size(), 3); // three cuts on two pages
    EXPECT_EQ(ctx.Cuts[0].PageNo, 1);
    EXPECT_EQ(ctx.Cuts[1].PageNo, 1);
    EXPECT_EQ(ctx.Cuts[2].PageNo, 2);
    ASSERT_TRUE(ctx.GetParam("SX0301"));
    EXPECT_EQ(ctx.SubQuestions.size(), 1);
    // SX0301 uses neither the automatic nor the custom cut mode, while SX2001 uses the custom one.
    EXPECT_NE(ctx.CutMode, QStringLiteral("自动"));
    EXPECT_NE(ctx.CutMode, QStringLiteral("定制"));
    ASSERT_TRUE(ctx.GetParam("SX2001"));
    EXPECT_EQ(ctx.CutMode, QStringLiteral("定制"));

    // An unknown permission id makes GetParam fail.
    EXPECT_FALSE(ctx.GetParam("SX9999"));
}

TEST_F(DemoServerTest, PapersComeInOrderThenNone) {
    ASSERT_TRUE(Open("SX0301"));
    platform::ScriptedPrompt prompt;
    QStringList handedOut, expected;
    // Papers come in data-set order. Each paper is submitted before the next is requested, so none
    // is left held.
    for (const auto& s : data().students) {
        expected << s.id;
        ASSERT_TRUE(ctx.GetQuestion());
        handedOut << ctx.StudentId;
        ASSERT_TRUE(ctx.SaveSymbol("1%3A5%7C", "0;10;10;5!", 5, "0", ""));
    }
    EXPECT_EQ(handedOut, expected);
    ASSERT_TRUE(ctx.GetQuestion());
    // Once the pool is used up the server answers with the id none, and GetQuestion still reports
    // success.
    EXPECT_EQ(ctx.StudentId, QStringLiteral("none"));

    // Each permission has its own pool; a paper held without submission comes back after the reset
    // that closing the marking window sends.
    ASSERT_TRUE(ctx.GetParam("SX2001"));
    // Two papers are taken without submission, and after the reset the first is handed out again.
    ASSERT_TRUE(ctx.GetQuestion());
    EXPECT_EQ(ctx.StudentId, expected[0]);
    ASSERT_TRUE(ctx.GetQuestion());
    EXPECT_EQ(ctx.StudentId, expected[1]);
    ASSERT_TRUE(ctx.ResetBufferByUser());
    ASSERT_TRUE(ctx.GetQuestion());
    EXPECT_EQ(ctx.StudentId, expected[0]);
    EXPECT_TRUE(prompt.calls.isEmpty());
}

TEST_F(DemoServerTest, EarlierTurnsHoldOneScorePerKnowledgePointInsideItsFrame) {
    ASSERT_TRUE(Open("SX1702"));
    ASSERT_TRUE(ctx.GetQuestion());
    // AllTurnInfo separates turns with |. Each turn is a name, a mark and a tag joined by &; the
    // tag is a list of records, each ending in !, with fields split by ;.
    const QStringList turns = SplitList(ctx.AllTurnInfo, "|");
    ASSERT_EQ(turns.size(), 2);
    for (const QString& turn : turns) {
        const QStringList pieces = SplitList(turn, "&");
        ASSERT_EQ(pieces.size(), 3) << turn.toStdString();
        QList<int> scored;
        for (const QString& record : SplitList(pieces[2], "!")) {
            const QStringList f = SplitList(record, ";");
            ASSERT_GE(f.size(), 4);
            for (qsizetype k = 0; k < ctx.SubQuestions.size(); ++k) {
                const bool inside = FrameOf(ctx.SubQuestions[k]).contains(f[1].toInt(), f[2].toInt());
                // A record whose first field is 0 counts for each sub-question whose frame holds
                // its x and y; 0;100;60;3, for example, counts for the frame containing 100,60.
                if (f[0] == "0" && inside) scored << static_cast<int>(k);
            }
        }
        // Each earlier turn has exactly one such record per sub-question, in sub-question order.
        EXPECT_EQ(scored, (QList<int>{0, 1, 2})) << pieces[2].toStdString();
    }
}

TEST_F(DemoServerTest, ImageUrlsAnswerJpegsThatDecode) {
    QImage image;
    ASSERT_TRUE(Open("SX1702"));
    ASSERT_TRUE(ctx.GetQuestion());
    for (const TCutRecord& c : ctx.Cuts) {
        // With shared page images each cut is fetched by its page number and must lie inside the
        // full page.
        ASSERT_TRUE(platform::DecodeJpeg(http.GetImage(ctx.PageImageUrl(c.PageNo)), image));
        EXPECT_EQ(image.size(), data().pageSize);
        EXPECT_TRUE(image.rect().contains(
            QRect(QPoint(c.CutLeft, c.CutTop), QPoint(c.CutRight - 1, c.CutBottom - 1))));
    }
    ASSERT_TRUE(ctx.GetInfoParam());
    EXPECT_EQ(QRect(ctx.InfoStartX, ctx.InfoStartY, ctx.InfoEndX, ctx.InfoEndY), data().InfoRegion());

    // Cuts with images of their own: the image is the cut.
    ASSERT_TRUE(ctx.GetParam("SX0301"));
    ASSERT_TRUE(ctx.GetQuestion());
    for (const TCutRecord& c : ctx.Cuts) {
        // Here each cut has its own image, fetched by ImageNo, whose size equals the cut's width
        // and height.
        ASSERT_TRUE(platform::DecodeJpeg(http.GetImage(ctx.PageImageUrl(c.ImageNo)), image));
        EXPECT_EQ(image.size(), QSize(c.CutRight - c.CutLeft, c.CutBottom - c.CutTop));
    }

    // "定制": the whole sheet lies in the "info" folder.
    ASSERT_TRUE(ctx.GetParam("SX2001"));
    ASSERT_TRUE(ctx.GetQuestion());
    for (int n = 1; n <= ctx.PaperPageCount; ++n) {
        // Full sheets of the custom permission come from an info folder in the image path.
        ASSERT_TRUE(ctx.FullPaperImageUrl(n).contains("\\info\\"));
        ASSERT_TRUE(platform::DecodeJpeg(http.GetImage(ctx.FullPaperImageUrl(n)), image));
        EXPECT_EQ(image.size(), data().pageSize);
    }

    // Files the server does not have.
    EXPECT_THROW(http.GetImage(ctx.PageImageUrl(3)), platform::HttpError);
    // Changing StudentIdStart alone changes the path the URL is built from, so the same page is no
    // longer found.
    ctx.StudentIdStart = 1; // the wrong folder
    EXPECT_THROW(http.GetImage(ctx.PageImageUrl(1)), platform::HttpError);
    // With the start restored, an id the data set lacks also finds no file.
    ctx.StudentIdStart = 5;
    ctx.StudentId = "24079999";
    EXPECT_THROW(http.GetImage(ctx.PageImageUrl(1)), platform::HttpError);
}

TEST_F(DemoServerTest, SubmissionsComeBackNewestFirst) {
    ASSERT_TRUE(Open("SX1702"));
    platform::ScriptedPrompt prompt;
    // The second tag holds &, %, +, # and a blank, which must survive the upload unchanged; its
    // record starting with 3 has five fields.
    const QString tags[] = {"0;100;60;3!0;100;700;4!0;100;1300;2!",
                            QStringLiteral("0;120;80;1!2;300;280;好&坏 50%+#!3;10;20;30;40!")};
    const double marks[] = {9, 7.5};
    QStringList ids;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(ctx.GetQuestion());
        ids << ctx.StudentId;
        // Sub-marks are sent URL-encoded and stored decoded, so 1%3A3%7C becomes 1:3|.
        ASSERT_TRUE(
            ctx.SaveSymbol("1%3A3%7C2%3A2.5%7C", tags[i], marks[i], "1", QStringLiteral("答错 位置")));
    }
    const auto stored = server.Submissions();
    ASSERT_EQ(stored.size(), 2u);
    // Index 1 holds the second upload, stored in the order received.
    EXPECT_EQ(stored[1].submarks, QStringLiteral("1:3|2:2.5|"));
    EXPECT_EQ(stored[1].tag, tags[1]);
    EXPECT_EQ(stored[1].description, QStringLiteral("答错 位置"));

    // CallBack(n) gives the n-th most recent submission: 1 is the newest, 2 the one before, and 3,
    // beyond both, gives none.
    ASSERT_TRUE(ctx.CallBack(1));
    EXPECT_EQ(ctx.StudentId, ids[1]);
    EXPECT_EQ(ctx.Tag, tags[1]);
    // The mark comes back as text, 7.5 here; a whole mark reads 4, with no decimals.
    EXPECT_EQ(ctx.Mark, QStringLiteral("7.5"));
    // The marker's own turn follows the earlier ones, its separators made harmless.
    const QStringList turns = SplitList(ctx.AllTurnInfo, "|");
    ASSERT_EQ(turns.size(), 3);
    // The & inside the tag comes back as a full-width ＆, so splitting the turn on & still yields
    // exactly three pieces.
    EXPECT_EQ(SplitList(turns[2], "&"),
              (QStringList{QStringLiteral("张老师"), "7.5",
                           QStringLiteral("0;120;80;1!2;300;280;好＆坏 50%+#!3;10;20;30;40!")}));
    ASSERT_TRUE(ctx.CallBack(2));
    EXPECT_EQ(ctx.StudentId, ids[0]);
    EXPECT_EQ(ctx.Tag, tags[0]);
    ASSERT_TRUE(ctx.CallBack(3));
    EXPECT_EQ(ctx.StudentId, QStringLiteral("none"));

    // A paper marked again moves to the front.
    ASSERT_TRUE(ctx.CallBack(2));
    // Resubmitting the older paper makes it the newest, so CallBack(1) then gives it with mark 4
    // and CallBack(2) gives the other paper.
    ASSERT_TRUE(ctx.SaveSymbol("1%3A4%7C", "0;100;60;4!", 4, "0", ""));
    ASSERT_TRUE(ctx.CallBack(1));
    EXPECT_EQ(ctx.StudentId, ids[0]);
    EXPECT_EQ(ctx.Mark, QStringLiteral("4"));
    ASSERT_TRUE(ctx.CallBack(2));
    EXPECT_EQ(ctx.StudentId, ids[1]);

    // The reset also empties the call-back list, so CallBack(1) afterwards finds none.
    ASSERT_TRUE(ctx.ResetBufferByUser());
    ASSERT_TRUE(ctx.CallBack(1));
    EXPECT_EQ(ctx.StudentId, QStringLiteral("none"));
    // No request in this test raised a prompt.
    EXPECT_TRUE(prompt.calls.isEmpty());
}

TEST_F(DemoServerTest, SettingsAndPasswordChangeTheAccount) {
    ASSERT_TRUE(Open("SX0301"));
    // A buffer size of 99 is requested, above what the server keeps.
    ctx.SavePersonConfig("|0|1.5|5|", 99);
    const int p = ctx.FindCurrentPermission();
    ASSERT_GE(p, 0);
    EXPECT_EQ(ctx.Permissions[p].BufferSize, 50); // the server keeps at most 50
    EXPECT_EQ(ctx.Permissions[p].MarkConfig, QStringLiteral("|0|1.5|5|"));

    const QString next = QStringLiteral("新 密码&1%+#");
    // A wrong old password makes the change fail; with the right one, the new text with its blank,
    // &, %, + and # is accepted.
    ctx.Password = "wrong";
    EXPECT_FALSE(ctx.ChangePassword(next));
    ctx.Password = "1234";
    EXPECT_TRUE(ctx.ChangePassword(next));
    // After the change only the new password logs in.
    EXPECT_FALSE(Login("marker", "1234"));
    ASSERT_TRUE(Login("marker", next));
    // The index is looked up again because the new login reloads the permission list; the saved
    // settings come back unchanged.
    const int again = IndexOfPermission(ctx, "SX0301");
    ASSERT_GE(again, 0);
    EXPECT_EQ(ctx.Permissions[again].MarkConfig, QStringLiteral("|0|1.5|5|"));
    EXPECT_EQ(ctx.Permissions[again].BufferSize, 50);
}
