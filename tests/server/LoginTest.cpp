/*
 * Tests ValidateUser, which sends the user id, password, adapter address, login type and a version
 * string to /ValidateUser. It stores the trimmed Name and Descrip attributes of the answer and one
 * permission record per child element. The cases cover the encoding of the request and what a
 * refusal, an empty permission list, a bad record or a transport failure leave in the context.
 * They also cover FindCurrentPermission, which looks up PermissionId in that list.
 */
#include "ServerFixture.h"

namespace {

// The blanks around Name, Descrip, PermissionId and BufferSize are trimmed when stored. The blank
// inside PermissionName stays, and an empty MarkConfig reads as an empty string.
const QString kTwoPermissions =
    QStringLiteral("<Answer Name=\" 张三 \" Descrip=\" 欢迎 \">"
                   "<P><PermissionId> Q7X1 </PermissionId><PermissionName>第1题 一评</PermissionName>"
                   "<MarkConfig>|0|0.5|3|</MarkConfig><BufferSize>10 </BufferSize></P>"
                   "<P><PermissionId>Q8X2</PermissionId><PermissionName>第2题</PermissionName>"
                   "<MarkConfig></MarkConfig><BufferSize>5</BufferSize></P></Answer>");

} // namespace

TEST_F(ServerContextTest, ValidateUserSendsEveryValueSafely) {
    answerXml("/ValidateUser", kTwoPermissions);
    // The non-ASCII name and the "&", "+", "#", "%" and blank in the password all arrive
    // percent-encoded, so none of them can split or end the query.
    ASSERT_TRUE(ctx.ValidateUser(QStringLiteral("张三 a"), "a&b+c#d%e f", "P"));
    EXPECT_EQ(lastTarget(), QByteArray("/ValidateUser?UserId=%D5%C5%C8%FD%20a&Password=a%26b%2Bc%23d%25e%20f"
                                       "&OperMac=00155D0A1B2C&Type=P&Version=7,0,43,0"));
    EXPECT_EQ(ctx.UserId, QStringLiteral("张三 a"));
    EXPECT_EQ(ctx.Password, QStringLiteral("a&b+c#d%e f"));

    // An empty OperMac is still sent, as an empty parameter.
    ctx.OperMac.clear();
    ctx.ValidateUser("u", "p", "D");
    EXPECT_EQ(lastTarget(), QByteArray("/ValidateUser?UserId=u&Password=p&OperMac=&Type=D&Version=7,0,43,0"));
}

TEST_F(ServerContextTest, ValidateUserStoresTheLoginAnswer) {
    answerXml("/ValidateUser", kTwoPermissions);
    ASSERT_TRUE(ctx.ValidateUser("u1", "pw", "P"));
    EXPECT_TRUE(ctx.LoggedIn);
    EXPECT_EQ(ctx.UserName, QStringLiteral("张三"));
    EXPECT_EQ(ctx.Descrip, QStringLiteral("欢迎"));
    ASSERT_EQ(ctx.Permissions.size(), 2);
    EXPECT_EQ(ctx.Permissions[0].PermissionId, QStringLiteral("Q7X1"));
    EXPECT_EQ(ctx.Permissions[0].PermissionName, QStringLiteral("第1题 一评"));
    EXPECT_EQ(ctx.Permissions[0].MarkConfig, QStringLiteral("|0|0.5|3|"));
    EXPECT_EQ(ctx.Permissions[0].BufferSize, 10);
    EXPECT_EQ(ctx.Permissions[1].PermissionId, QStringLiteral("Q8X2"));
    EXPECT_EQ(ctx.Permissions[1].MarkConfig, QString());
    EXPECT_EQ(ctx.Permissions[1].BufferSize, 5);
    EXPECT_TRUE(ctx.PermissionId.isEmpty()); // chosen later, not by the login
}

// Each case starts from a logged-in state with one OLD permission and earlier user, password and
// Descrip values. A permissions value of -1 means the old list must be untouched.
TEST_F(ServerContextTest, ValidateUserRefusalsAndFailures) {
    const QString perm = QStringLiteral("<P><PermissionId>N1</PermissionId><BufferSize>3</BufferSize></P>");
    const struct {
        const char* what;
        QString answer;
        bool result;
        int permissions; // -1: the previous list is kept
        QString descrip;
        bool userUpdated;
    } cases[] = {
        {"refused with F", " <A Login=' F ' Name='N' Descrip='停用'>" + perm + "</A>", false, -1, "停用",
         true},
        {"lower-case f continues", "<A Login='f'>" + perm + "</A>", true, 1, "", true},
        {"no permission, no text", "<A Name='N'></A>", false, 0,
         QStringLiteral("您没有批阅权限,请联系管理员"), true},
        {"no permission, server text", "<A Descrip=' 无权 '/>", false, 0, QStringLiteral("无权"), true},
        {"missing BufferSize", "<A Descrip='d'>" + perm + "<P><PermissionId>N2</PermissionId></P></A>", false,
         2, "d", true},
        {"comment between permissions", "<A Descrip='d'>" + perm + "<!-- x --></A>", false, 2, "d", true},
        {"no declaration", "", false, -1, "prev", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ctx.Permissions = {TMyPermissionRecord{"OLD", "old", "|1|", 7}};
        ctx.UserId = "prevUser";
        ctx.Password = "prevPw";
        ctx.Descrip = "prev";
        ctx.LoggedIn = true;
        if (c.answer.isEmpty())
            server.SetAnswer("/ValidateUser", {"<A Descrip='x'><P/></A>"});
        else
            answerXml("/ValidateUser", c.answer);
        EXPECT_EQ(ctx.ValidateUser("newUser", "newPw", "P"), c.result);
        // LoggedIn always ends up equal to the result.
        EXPECT_EQ(ctx.LoggedIn, c.result);
        EXPECT_EQ(ctx.Descrip, c.descrip);
        EXPECT_EQ(ctx.UserId, c.userUpdated ? QString("newUser") : QString("prevUser"));
        EXPECT_EQ(ctx.Password, c.userUpdated ? QString("newPw") : QString("prevPw"));
        if (c.permissions < 0) {
            ASSERT_EQ(ctx.Permissions.size(), 1);
            EXPECT_EQ(ctx.Permissions[0].PermissionId, QStringLiteral("OLD"));
        } else {
            ASSERT_EQ(ctx.Permissions.size(), c.permissions);
            if (c.permissions > 0) {
                EXPECT_EQ(ctx.Permissions[0].PermissionId, QStringLiteral("N1"));
            }
        }
    }
    // Part-way failure: the record before the failing one is filled, the failing one up to its fault.
    answerXml("/ValidateUser",
              "<A>" + perm + "<P><PermissionId>N2</PermissionId><BufferSize>x</BufferSize></P></A>");
    // BufferSize "x" fails the second record. The first record is complete, with BufferSize 3, and
    // the second already holds its id.
    EXPECT_FALSE(ctx.ValidateUser("u", "p", "P"));
    ASSERT_EQ(ctx.Permissions.size(), 2);
    EXPECT_EQ(ctx.Permissions[0].BufferSize, 3);
    EXPECT_EQ(ctx.Permissions[1].PermissionId, QStringLiteral("N2"));
}

TEST_F(ServerContextTest, ValidateUserTransportFailureKeepsTheLoginFields) {
    // On a transport failure LoggedIn turns false, but UserId keeps the fixture's "u1" and Descrip
    // its old text, because no answer was read.
    server.SetAnswer("/ValidateUser", tallyra::test::LoopbackServer::Status(500));
    ctx.Descrip = QStringLiteral("上次");
    ctx.LoggedIn = true;
    EXPECT_FALSE(ctx.ValidateUser("x", "y", "P"));
    EXPECT_FALSE(ctx.LoggedIn);
    EXPECT_EQ(ctx.UserId, QStringLiteral("u1"));
    EXPECT_EQ(ctx.Descrip, QStringLiteral("上次"));
}

// The match is exact and sensitive to case and blanks: "a" does not match "A", and "A " matches
// nothing. The lookup returns the index of the first match, here 2 rather than 3, and -1 for an
// empty list.
TEST(FindCurrentPermission, FirstExactMatchOrMinusOne) {
    platform::HttpClient http;
    platform::XmlDocument xml;
    TPublicFuctionObject ctx(http, xml);
    ctx.PermissionId = "A";
    EXPECT_EQ(ctx.FindCurrentPermission(), -1);
    ctx.Permissions = {{"a", "", "", 0}, {"B", "", "", 0}, {"A", "first", "", 0}, {"A", "second", "", 0}};
    EXPECT_EQ(ctx.FindCurrentPermission(), 2);
    ctx.PermissionId = "A ";
    EXPECT_EQ(ctx.FindCurrentPermission(), -1);
}
