/*
 * Tests the requests made while marking a paper. GetQuestion and CallBack fetch a student's paper
 * and store its fields. PageImageUrl and FullPaperImageUrl build image addresses from the student
 * id and the paper parameters. FindImageSlot picks an entry of the image cache, and GetInfoParam
 * reads four coordinates. Answers are stored element by element in order, so a fault keeps the
 * values before it and leaves the later ones as they were.
 */
#include "ServerFixture.h"

using tallyra::test::LoopbackServer;

TEST_F(ServerContextTest, GetQuestionUrlAndHistory) {
    ctx.PermissionId = "Q7 X1";
    answerXml("/GetQuestion",
              "<A><StudentId> K3A7Q9 </StudentId><AllTurnInfo> A$B$0;10;20;3!|C$D$ </AllTurnInfo></A>");
    ASSERT_TRUE(ctx.GetQuestion());
    // FixUserId and IsGetFixQuestion are sent empty, and the blank in PermissionId is encoded.
    EXPECT_EQ(
        lastTarget(),
        QByteArray(
            "/GetQuestion?UserId=u1&PermissionId=Q7%20X1&FixUserId=&IsGetFixQuestion=&OperMac=00155D0A1B2C"));
    EXPECT_EQ(ctx.StudentId, QStringLiteral("K3A7Q9"));
    EXPECT_EQ(ctx.AllTurnInfo, QStringLiteral("A&B&0;10;20;3!|C&D&"));

    ctx.OperMac.clear();
    answerXml("/GetQuestion", "<A><StudentId>none</StudentId></A>");
    ctx.Tag = "kept";
    ctx.Mark = "9";
    ASSERT_TRUE(ctx.GetQuestion());
    EXPECT_TRUE(lastTarget().endsWith("&OperMac="));
    EXPECT_EQ(ctx.StudentId, QStringLiteral("none"));
    EXPECT_EQ(ctx.AllTurnInfo, QString()); // absent element reads as empty
    // Tag and Mark are not part of GetQuestion's answer, so their values stay.
    EXPECT_EQ(ctx.Tag, QStringLiteral("kept"));
    EXPECT_EQ(ctx.Mark, QStringLiteral("9"));
}

TEST_F(ServerContextTest, CallBackUrlStoresInOrderAndStopsAtAFault) {
    ctx.PermissionId = "Q7X1";
    answerXml("/CallBack", "<A><StudentId>S1</StudentId><AllTurnInfo>a$b$c</AllTurnInfo>"
                           "<Tag>2;30;40;A$B!0;1;2;3!</Tag><Mark> 3 </Mark></A>");
    ASSERT_TRUE(ctx.CallBack(2));
    // CallbackSerial carries the argument passed to CallBack.
    EXPECT_EQ(lastTarget(),
              QByteArray("/CallBack?UserId=u1&PermissionId=Q7X1&CallbackSerial=2&OperMac=00155D0A1B2C"));
    EXPECT_EQ(ctx.StudentId, QStringLiteral("S1"));
    EXPECT_EQ(ctx.AllTurnInfo, QStringLiteral("a&b&c"));
    EXPECT_EQ(ctx.Tag, QStringLiteral("2;30;40;A&B!0;1;2;3!"));
    EXPECT_EQ(ctx.Mark, QStringLiteral("3"));

    // A fault at "Tag": the values before it are stored, the rest keep theirs.
    answerXml("/CallBack",
              "<A><StudentId>S2</StudentId><AllTurnInfo>x</AllTurnInfo><Tag><b/></Tag><Mark>5</Mark></A>");
    EXPECT_FALSE(ctx.CallBack(1));
    EXPECT_EQ(ctx.StudentId, QStringLiteral("S2"));
    EXPECT_EQ(ctx.AllTurnInfo, QStringLiteral("x"));
    EXPECT_EQ(ctx.Tag, QStringLiteral("2;30;40;A&B!0;1;2;3!"));
    EXPECT_EQ(ctx.Mark, QStringLiteral("3"));
}

TEST_F(ServerContextTest, ImageUrls) {
    ctx.StudentId = "K3A7Q9";
    ctx.StudentIdStart = 2;
    ctx.StudentIdLength = 3;
    ctx.ImageRoot = "D:\\img";
    ctx.PermissionId = "Q7X1";
    const QString tail = "&UserId=u1&OperMac=00155D0A1B2C";
    const QString base = ctx.BaseUrl + "/GetImageFile?File=";
    // The folder is the StudentIdLength characters starting at 1-based position StudentIdStart:
    // start 2 and length 3 of "K3A7Q9" give "3A7".
    EXPECT_EQ(ctx.PageImageUrl(2), base + "D:\\img\\Q7\\3A7\\K3A7Q9_2.jpg" + tail);
    ctx.CutMode = QStringLiteral("自动");
    // With CutMode 自动 the full-paper address is the page address. With 定制 it adds an "info" folder
    // and an "F" before the extension.
    EXPECT_EQ(ctx.FullPaperImageUrl(2), ctx.PageImageUrl(2));
    ctx.CutMode = QStringLiteral("定制");
    EXPECT_EQ(ctx.FullPaperImageUrl(2), base + "D:\\img\\Q7\\info\\3A7\\K3A7Q9_2F.jpg" + tail);

    // The folder part runs short at the end of the identifier, and is empty beyond it.
    ctx.StudentIdStart = 5;
    // From position 5 only two characters remain, "Q9". Position 9 lies past the six characters,
    // and a negative length also gives an empty folder.
    EXPECT_EQ(ctx.PageImageUrl(1), base + "D:\\img\\Q7\\Q9\\K3A7Q9_1.jpg" + tail);
    ctx.StudentIdStart = 9;
    EXPECT_EQ(ctx.PageImageUrl(1), base + "D:\\img\\Q7\\\\K3A7Q9_1.jpg" + tail);
    ctx.StudentIdStart = 0;
    ctx.StudentIdLength = -1;
    EXPECT_EQ(ctx.PageImageUrl(1), base + "D:\\img\\Q7\\\\K3A7Q9_1.jpg" + tail);

    // The URL reaches the server as built (backslashes raw); a "#" cannot cut it short.
    ctx.StudentId = "K#1 2";
    ctx.StudentIdStart = 1;
    ctx.StudentIdLength = 2;
    server.SetAnswer("/GetImageFile", {"JPEG"});
    // Only "#" and the blank are encoded on the way out; the backslashes reach the server
    // unchanged.
    EXPECT_EQ(http.GetImage(ctx.PageImageUrl(3)), QByteArray("JPEG"));
    EXPECT_EQ(
        lastTarget(),
        QByteArray("/GetImageFile?File=D:\\img\\Q7\\K%23\\K%231%202_3.jpg&UserId=u1&OperMac=00155D0A1B2C"));
}

// FindImageSlot gives the slot already holding the page, otherwise the first slot not yet loaded,
// and 0 when there is no table or every slot is loaded with other pages.
TEST(ImageSlots, ResetAndFind) {
    platform::HttpClient http;
    platform::XmlDocument xml;
    TPublicFuctionObject ctx(http, xml);
    EXPECT_EQ(ctx.FindImageSlot(4), 0); // empty table
    ctx.ImageSlots.resize(3);
    // ResetImageSlots keeps the number of slots and sets each one to page -1, not loaded.
    ctx.ResetImageSlots();
    for (const TImageSlot& s : ctx.ImageSlots) {
        EXPECT_EQ(s.PageNo, -1);
        EXPECT_FALSE(s.Loaded);
    }
    EXPECT_EQ(ctx.FindImageSlot(4), 0);
    ctx.ImageSlots[0] = TImageSlot{4, true};
    EXPECT_EQ(ctx.FindImageSlot(4), 0);
    EXPECT_EQ(ctx.FindImageSlot(7), 1);
    ctx.ImageSlots[1] = TImageSlot{7, true};
    ctx.ImageSlots[2] = TImageSlot{8, true};
    EXPECT_EQ(ctx.FindImageSlot(9), 0); // all loaded: slot 0
    EXPECT_EQ(ctx.FindImageSlot(8), 2);
}

TEST_F(ServerContextTest, GetInfoParam) {
    ctx.StudentId = "S 1";
    ctx.QuestionId = "Q&7";
    answerXml("/GetInfoParam",
              "<A><InfoStartX> 10</InfoStartX><InfoStartY>20</InfoStartY><InfoEndX>-30</InfoEndX>"
              "<InfoEndY>40</InfoEndY></A>");
    ASSERT_TRUE(ctx.GetInfoParam());
    // Both StudentId and QuestionId are encoded, so "&" cannot start a new parameter.
    EXPECT_EQ(lastTarget(),
              QByteArray("/GetInfoParam?StudentId=S%201&QuestionId=Q%267&OperMac=00155D0A1B2C"));
    // A leading blank and a negative value are both read as integers.
    EXPECT_EQ((QList<int>{ctx.InfoStartX, ctx.InfoStartY, ctx.InfoEndX, ctx.InfoEndY}),
              (QList<int>{10, 20, -30, 40}));

    // Only the answer element: success, nothing stored.
    server.SetAnswer("/GetInfoParam", {"<A><InfoStartX>1</InfoStartX></A>"});
    EXPECT_TRUE(ctx.GetInfoParam());
    EXPECT_EQ(ctx.InfoStartX, 10);

    // A value that is not an integer (a trailing blank): the values before it are stored.
    answerXml("/GetInfoParam",
              "<A><InfoStartX>1</InfoStartX><InfoStartY>2 </InfoStartY><InfoEndX>3</InfoEndX></A>");
    EXPECT_FALSE(ctx.GetInfoParam());
    EXPECT_EQ((QList<int>{ctx.InfoStartX, ctx.InfoStartY, ctx.InfoEndX}), (QList<int>{1, 20, -30}));

    // A blank body, HTTP 500 and an unclosed element each fail.
    for (const LoopbackServer::Answer& bad :
         {LoopbackServer::Answer{" \r\n"}, LoopbackServer::Status(500), LoopbackServer::Answer{"<A>"}}) {
        server.SetAnswer("/GetInfoParam", bad);
        EXPECT_FALSE(ctx.GetInfoParam());
    }
}
