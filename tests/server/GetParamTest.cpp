/*
 * Tests GetParam, which asks /GetParam for a permission's marking parameters and parses the
 * comma-separated values of the Basic, Cut, SubQuestion and Paper elements, plus MarkDesc, into
 * the context. paramAnswer builds such an answer, the fixture's loopback server returns it, and
 * lastTarget shows the request that was sent. The cases check the request URL and each stored
 * field, and which piece counts are enough. They also check that parsing stops at the first fault
 * with the earlier values already stored, and that GetParamOrKeep puts back what a failed call
 * overwrote while GetParam leaves the mix.
 */
#include "ServerFixture.h"

namespace {

// MarkDesc is wrapped in blanks so the tests can see that the stored value is trimmed.
QString paramAnswer(const QString& basic, const QString& cut, const QString& sub, const QString& paper,
                    const QString& desc = QStringLiteral("说明")) {
    return "<A><Basic>" + basic + "</Basic><Cut>" + cut + "</Cut><SubQuestion>" + sub +
           "</SubQuestion><Paper>" + paper + "</Paper><MarkDesc> " + desc + " </MarkDesc></A>";
}

// The eight pieces are read in order into MinScore, FullMark, ScoreStep, BasicValue3, BasicValue4,
// MarkType, MarkTimes and InputMode.
const QString kBasic = QStringLiteral("0,10,0.5,3,4,02,2,1");
// Groups of seven pieces: CutNo, PageNo, left, top, right, bottom, ImageNo. The parentheses are
// not needed: the 15-piece case below gives two records and ignores the spare fifteenth piece.
const QString kCut = QStringLiteral("(1,1,0,0,800,300,1)(2,1,0,300,800,600,2)");
// Groups of ten pieces: SubId, SubName, MinScore, MaxScore, ScoreX, ScoreY and the four frame
// edges. FrameObject is not among them.
const QString kSub = QStringLiteral("(1,第一问,0,4,10,20,0,0,400,300)(2, 第二问,0,6,410,20,400,0,800,300)");
// Ten pieces: ImageRoot, StudentIdStart, StudentIdLength, PaperPageCount, PageViewCount,
// QuestionId, CutMode, MaskInfo, PaperValue8 and QuestionTitle.
const QString kPaper = QStringLiteral("D:\\img,2,3,4,3,Q7,自动,是,x, 题目 ");

} // namespace

TEST_F(ServerContextTest, GetParamUrlAndEveryStoredValue) {
    answerXml("/GetParam", paramAnswer(kBasic, kCut, kSub, kPaper));
    ctx.UserId = "u 1";
    ASSERT_TRUE(ctx.GetParam("Q7#X1"));
    // The blank in UserId and the "#" in the permission id are percent-encoded, so the "#" cannot
    // cut the query short.
    EXPECT_EQ(lastTarget(), QByteArray("/GetParam?UserId=u%201&PermissionId=Q7%23X1&OperMac=00155D0A1B2C"));
    EXPECT_EQ(ctx.PermissionId, QStringLiteral("Q7#X1"));

    EXPECT_EQ(ctx.MinScore, 0);
    EXPECT_EQ(ctx.FullMark, 10);
    EXPECT_EQ(ctx.ScoreStep, 0.5);
    EXPECT_EQ(ctx.BasicValue3, 3);
    EXPECT_EQ(ctx.BasicValue4, 4);
    EXPECT_EQ(ctx.MarkType, QStringLiteral("02"));
    EXPECT_EQ(ctx.MarkTimes, 2);
    EXPECT_EQ(ctx.InputMode, 1);

    ASSERT_EQ(ctx.Cuts.size(), 2);
    const TCutRecord& c = ctx.Cuts[1];
    EXPECT_EQ((QList<int>{c.CutNo, c.PageNo, c.CutLeft, c.CutTop, c.CutRight, c.CutBottom, c.ImageNo}),
              (QList<int>{2, 1, 0, 300, 800, 600, 2}));

    ASSERT_EQ(ctx.SubQuestions.size(), 2);
    const TSubQuestion& q = ctx.SubQuestions[1];
    EXPECT_EQ(q.SubId, QStringLiteral("2"));
    EXPECT_EQ(q.SubName, QStringLiteral(" 第二问")); // the blank after the comma stays
    EXPECT_EQ(q.MinScore, 0);
    EXPECT_EQ(q.MaxScore, 6);
    EXPECT_EQ(
        (QList<int>{q.ScoreX, q.ScoreY, q.FrameLeft, q.FrameTop, q.FrameRight, q.FrameBottom, q.FrameObject}),
        (QList<int>{410, 20, 400, 0, 800, 300, -1}));

    EXPECT_EQ(ctx.ImageRoot, QStringLiteral("D:\\img"));
    EXPECT_EQ(ctx.StudentIdStart, 2);
    EXPECT_EQ(ctx.StudentIdLength, 3);
    EXPECT_EQ(ctx.PaperPageCount, 4);
    EXPECT_EQ(ctx.PageViewCount, 3);
    EXPECT_EQ(ctx.QuestionId, QStringLiteral("Q7"));
    EXPECT_EQ(ctx.CutMode, QStringLiteral("自动"));
    EXPECT_EQ(ctx.MaskInfo, QStringLiteral("是"));
    EXPECT_EQ(ctx.PaperValue8, QStringLiteral("x"));
    EXPECT_EQ(ctx.QuestionTitle, QStringLiteral(" 题目")); // pieces untrimmed, the element value trimmed
    EXPECT_EQ(ctx.MarkDesc, QStringLiteral("说明"));
    // ImageSlots gets PageViewCount + 1 entries: 3 + 1 = 4. On this first load every entry has
    // PageNo 0 and is not loaded.
    ASSERT_EQ(ctx.ImageSlots.size(), 4);
    for (const TImageSlot& s : ctx.ImageSlots) {
        EXPECT_EQ(s.PageNo, 0);
        EXPECT_FALSE(s.Loaded);
    }

    // The workstation numbers the frames it draws; new parameters forget those numbers.
    ctx.SubQuestions[1].FrameObject = 7;
    // The same answer loaded again resets the frame number the workstation had set.
    ASSERT_TRUE(ctx.GetParam("Q7#X1"));
    EXPECT_EQ(ctx.SubQuestions[1].FrameObject, -1);
}

// Each case first loads P1 in full and marks slot 0 as page 5, loaded. It then loads P2 with the
// case's answer, so the expected values show exactly what that answer overwrote before it finished
// or failed.
TEST_F(ServerContextTest, GetParamPartialAnswers) {
    answerXml("/GetParam", paramAnswer(kBasic, kCut, kSub, kPaper));
    ASSERT_TRUE(ctx.GetParam("P1"));
    ctx.ImageSlots[0] = TImageSlot{5, true};

    // Examples of the expected values. A non-numeric first Basic piece fails with everything from
    // P1 kept. A Cut group whose last piece is "1 " fails after Basic is stored (MinScore -1) and
    // with one cut record in the list. Nine SubQuestion pieces give no records but still succeed.
    // A Paper value with nine pieces keeps the old paper values. A page count of 1024 is accepted,
    // while 2147483647 or -1 fails with the old count of 4 kept.
    const struct {
        const char* what;
        QString answer;
        bool result;
        double minScore;  // MinScore afterwards
        int cuts, subs;   // list sizes afterwards
        int pageViews;    // PageViewCount afterwards
        QString markDesc; // MarkDesc afterwards
        int pages = -1;   // PaperPageCount afterwards (-1: not looked at)
    } cases[] = {
        {"Basic with 7 pieces keeps the basic values", paramAnswer("1,9,1,0,0,01,1", kCut, kSub, kPaper, "b"),
         true, 0, 2, 2, 3, "b"},
        {"Basic not a number fails before anything else",
         paramAnswer("x,9,1,0,0,01,1,0", "", "", "1,1,1,1,1,a,b,c,d,e", "n"), false, 0, 2, 2, 3,
         QStringLiteral("说明")},
        {"Cut of 15 pieces gives two records",
         paramAnswer(kBasic, "1,1,0,0,8,3,1,2,1,0,3,8,6,2,99", kSub, kPaper), true, 0, 2, 2, 3,
         QStringLiteral("说明")},
        {"Cut with a blank after the digits fails",
         paramAnswer("-1,9,1,0,0,01,1,0", "(1,1,0,0,8,3,1 )", kSub, kPaper), false, -1, 1, 2, 3,
         QStringLiteral("说明")},
        {"empty SubQuestion", paramAnswer(kBasic, kCut, "", kPaper), true, 0, 2, 0, 3,
         QStringLiteral("说明")},
        {"SubQuestion short of a group", paramAnswer(kBasic, kCut, "1,a,0,4,1,2,3,4,5", kPaper), true, 0, 2,
         0, 3, QStringLiteral("说明")},
        {"Paper with 9 pieces keeps the paper values", paramAnswer(kBasic, kCut, kSub, "r,1,1,1,9,a,b,c,d"),
         true, 0, 2, 2, 3, QStringLiteral("说明")},
        {"Paper with 5 page views", paramAnswer(kBasic, kCut, kSub, "r,1,1,1,5,a,b,c,d,e"), true, 0, 2, 2, 5,
         QStringLiteral("说明")},
        {"page view count beyond reason fails",
         paramAnswer(kBasic, kCut, kSub, "r,1,1,1,2147483647,a,b,c,d,e"), false, 0, 2, 2, 3,
         QStringLiteral("说明")},
        {"negative page view count fails", paramAnswer(kBasic, kCut, kSub, "r,1,1,1,-1,a,b,c,d,e"), false, 0,
         2, 2, 3, QStringLiteral("说明")},
        {"the largest page count", paramAnswer(kBasic, kCut, kSub, "r,1,1,1024,3,a,b,c,d,e"), true, 0, 2, 2,
         3, QStringLiteral("说明"), 1024},
        {"page count beyond reason fails before it is stored",
         paramAnswer(kBasic, kCut, kSub, "r,1,1,2147483647,5,a,b,c,d,e"), false, 0, 2, 2, 3,
         QStringLiteral("说明"), 4},
        {"negative page count fails", paramAnswer(kBasic, kCut, kSub, "r,1,1,-1,5,a,b,c,d,e"), false, 0, 2, 2,
         3, QStringLiteral("说明"), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        answerXml("/GetParam", paramAnswer(kBasic, kCut, kSub, kPaper));
        ASSERT_TRUE(ctx.GetParam("P1"));
        ctx.ImageSlots[0] = TImageSlot{5, true};
        answerXml("/GetParam", c.answer);
        EXPECT_EQ(ctx.GetParam("P2"), c.result);
        // PermissionId takes the requested id even when the call fails.
        EXPECT_EQ(ctx.PermissionId, QStringLiteral("P2"));
        EXPECT_EQ(ctx.MinScore, c.minScore);
        EXPECT_EQ(ctx.Cuts.size(), c.cuts);
        EXPECT_EQ(ctx.SubQuestions.size(), c.subs);
        EXPECT_EQ(ctx.PageViewCount, c.pageViews);
        if (c.pages >= 0) {
            EXPECT_EQ(ctx.PaperPageCount, c.pages);
        }
        EXPECT_EQ(ctx.MarkDesc, c.markDesc);
        // The slot table is rebuilt only on success. It then has PageViewCount + 1 entries; with 5
        // page views that is 6. Entry 0 keeps its page and loaded flag, and new entries start at
        // page 0.
        if (c.result) {
            ASSERT_EQ(ctx.ImageSlots.size(), c.pageViews + 1);
            EXPECT_EQ(ctx.ImageSlots[0].PageNo, 5); // entry 0 keeps its value
            EXPECT_TRUE(ctx.ImageSlots[0].Loaded);
            EXPECT_EQ(ctx.ImageSlots.last().PageNo, 0);
        }
    }
}

TEST_F(ServerContextTest, GetParamKeepsTheRequestedPermissionWhenTheRequestFails) {
    // The request fails before any answer is read, so only the requested id is stored. The slots
    // stay empty because nothing was loaded earlier.
    server.SetAnswer("/GetParam", tallyra::test::LoopbackServer::Status(500));
    EXPECT_FALSE(ctx.GetParam("NEW"));
    EXPECT_EQ(ctx.PermissionId, QStringLiteral("NEW"));
    EXPECT_TRUE(ctx.ImageSlots.isEmpty());
}

// GetParamOrKeep restores everything a failed call changed, the requested id included. The second
// failing answer writes Basic, Cut, SubQuestion and most Paper values before its page-view count
// of -1 fails, and afterwards all of them read P1's values again.
TEST_F(ServerContextTest, GetParamOrKeepPutsBackWhatAFailedRequestOverwrote) {
    answerXml("/GetParam", paramAnswer(kBasic, kCut, kSub, kPaper));
    ASSERT_TRUE(ctx.GetParamOrKeep("P1"));
    // After a successful load, HoldsCurrentParams reports true.
    EXPECT_TRUE(ctx.HoldsCurrentParams());
    ctx.ImageSlots[0] = TImageSlot{5, true};
    const QList<TSubQuestion> points = ctx.SubQuestions;
    const QList<TCutRecord> cuts = ctx.Cuts;

    using tallyra::test::LoopbackServer;
    const LoopbackServer::Answer failures[] = {
        LoopbackServer::Status(500),
        // Basic, cuts, knowledge points and paper values are stored before the page view count fails.
        LoopbackServer::Xml(paramAnswer("-1,3,0.5,0,0,05,3,1", "1,1,0,0,8,3,1", "9,x,0,1,1,1,1,1,1,1",
                                        "other,1,1,1,-1,a,b,c,d,e", "m")),
    };
    for (const auto& answer : failures) {
        server.SetAnswer("/GetParam", answer);
        EXPECT_FALSE(ctx.GetParamOrKeep("P2"));
        EXPECT_EQ(ctx.PermissionId, QStringLiteral("P1"));
        EXPECT_TRUE(ctx.HoldsCurrentParams());
        EXPECT_EQ(ctx.MinScore, 0);
        EXPECT_EQ(ctx.MarkType, QStringLiteral("02"));
        ASSERT_EQ(ctx.SubQuestions.size(), points.size());
        EXPECT_EQ(ctx.SubQuestions[1].SubName, points[1].SubName);
        ASSERT_EQ(ctx.Cuts.size(), cuts.size());
        EXPECT_EQ(ctx.Cuts[1].CutBottom, cuts[1].CutBottom);
        EXPECT_EQ(ctx.ImageRoot, QStringLiteral("D:\\img"));
        EXPECT_EQ(ctx.MarkDesc, QStringLiteral("说明"));
        ASSERT_EQ(ctx.ImageSlots.size(), 4);
        EXPECT_EQ(ctx.ImageSlots[0].PageNo, 5);
    }

    // GetParam itself leaves the mix behind and says so.
    EXPECT_FALSE(ctx.GetParam("P2"));
    EXPECT_EQ(ctx.PermissionId, QStringLiteral("P2"));
    EXPECT_FALSE(ctx.HoldsCurrentParams());
    ctx.PermissionId = QStringLiteral("P1");
    EXPECT_FALSE(ctx.HoldsCurrentParams());
}

TEST_F(ServerContextTest, GetParamQuotedNamesKeepTheirCommas) {
    // The quoted name 'a,b' counts as one piece with its quotes kept, so the group still has ten
    // pieces and yields one record. The empty Cut value yields no cut records.
    answerXml("/GetParam", paramAnswer(kBasic, "", "1,'a,b',0,4,1,2,3,4,5,6", kPaper));
    ASSERT_TRUE(ctx.GetParam("P"));
    ASSERT_EQ(ctx.SubQuestions.size(), 1);
    EXPECT_EQ(ctx.SubQuestions[0].SubName, QStringLiteral("'a,b'"));
    EXPECT_TRUE(ctx.Cuts.isEmpty());
}
