// Marks survive a kill: a workstation process marks a paper against the demo server and is killed with
// SIGKILL; the next login with the same server, account and permission (this process) is told of the paper,
// and on the marker's word submits it. The server then holds exactly the marks given before the kill, sent
// as the very request F8 sends for them in a workstation that was not killed.
#include "app/StartUp.h"
#include "marking/UntMainWindow.h"
#include "platform/core/Http.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "server/UntPublic.h"
#include "tests/marking/JournalScript.h"
#include "tools/demo-server/DemoServer.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace script = tallyra::test::journal;

namespace {

QStringList JournalFiles(const QString& dataHome) {
    QStringList files;
    QDirIterator it(dataHome, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

QStringList SaveSymbolLines(const demo::DemoServer& server) {
    QStringList lines;
    for (const QString& line : server.RequestLog())
        if (line.startsWith(QStringLiteral("GET /SaveSymbol?"))) lines.append(line);
    return lines;
}

// One workstation process's worth of client objects.
struct Client {
    platform::HttpClient http{platform::HttpTimeouts{2000, 5000, 10000}};
    platform::XmlDocument xml;
    TPublicFuctionObject context{http, xml};
    std::unique_ptr<TFrmMainWindow> window;
    // The login dialog, then the workstation on the permission of "Config.InI".
    void Open(const demo::DemoServer& server) {
        ASSERT_EQ(script::LogInAsMarker(context, server.Address()).toStdString(), "");
        context.SystemType = QStringLiteral("P");
        window = std::make_unique<TFrmMainWindow>(context);
        ASSERT_EQ(script::ShowWorkstation(*window).toStdString(), "");
    }
};

class JournalKill : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(local.isValid() && controlHome.isValid() && dataHome.isValid());
        QFile config(local.filePath(QStringLiteral("Config.InI")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[ViewPaper]\r\nPermissionId=" + script::kPermission.toLatin1() +
                     "\r\nAutoLoadPaper=0\r\n");
        config.close();
        TFrmMainWindow::SetLocalFileFolder(local.path());
        app::SetProgramNames(); // the killed process's names: the same user data folder
        savedDataHome = qgetenv("XDG_DATA_HOME");
    }
    void TearDown() override {
        qputenv("XDG_DATA_HOME", savedDataHome);
        TFrmMainWindow::SetLocalFileFolder(QString());
    }

    QTemporaryDir local, controlHome, dataHome;
    QByteArray savedDataHome;
};

TEST_F(JournalKill, MarksGivenBeforeSigkillAreSubmittedAtTheNextLoginExactlyAsF8SendsThem) {
    // What F8 sends for these marks, from a workstation nobody kills.
    demo::DemoServer control;
    ASSERT_TRUE(control.Start());
    qputenv("XDG_DATA_HOME", QFile::encodeName(controlHome.path()));
    {
        platform::ScriptedPrompt prompt;
        Client client;
        ASSERT_NO_FATAL_FAILURE(client.Open(control));
        ASSERT_EQ(script::MarkOnePaper(*client.window).toStdString(), "");
        ASSERT_EQ(script::PressKey(Qt::Key_F8).toStdString(), "");
        ASSERT_FALSE(client.window->PaperLoaded) << "F8 did not go through";
    }
    const QStringList f8Lines = SaveSymbolLines(control);
    ASSERT_EQ(f8Lines.size(), 1);
    ASSERT_EQ(control.Submissions().size(), 1u);
    const demo::Submission given = control.Submissions().front();
    EXPECT_EQ(given.submarks, QStringLiteral("1:3|2:2|3:4|"));
    EXPECT_EQ(given.mark, 9);
    EXPECT_EQ(given.description, QStringLiteral("答错位置"));
    EXPECT_TRUE(given.tag.contains(QLatin1String("1;"))) << "the line is one of the marks";

    // The same marks in a process of its own, killed once they are given.
    demo::DemoServer server;
    ASSERT_TRUE(server.Start());
    QProcess marker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    marker.setProcessEnvironment(env);
    marker.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    marker.start(QStringLiteral(TALLYRA_JOURNAL_KILL_HELPER), {server.Address(), local.path()});
    ASSERT_TRUE(marker.waitForStarted(30000));
    QString ready;
    QStringList said;
    while (ready.isEmpty()) {
        if (!marker.canReadLine() && !marker.waitForReadyRead(120000)) break;
        while (marker.canReadLine()) {
            const QString line = QString::fromUtf8(marker.readLine()).trimmed();
            said.append(line);
            if (line.startsWith(QStringLiteral("READY "))) ready = line;
        }
    }
    ASSERT_FALSE(ready.isEmpty()) << said.join('\n').toStdString();
    EXPECT_EQ(said, QStringList{ready}) << "no message box in the marking";
    const QStringList readyParts = ready.split(QLatin1Char(' '));
    ASSERT_EQ(readyParts.size(), 3);
    EXPECT_EQ(readyParts[1], given.studentId);
    EXPECT_EQ(readyParts[2], QStringLiteral("9"));
    EXPECT_TRUE(server.Submissions().empty());

    marker.kill(); // SIGKILL
    ASSERT_TRUE(marker.waitForFinished(30000));
    EXPECT_EQ(marker.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(JournalFiles(dataHome.path()).size(), 1) << "the marks were on disk before the kill";
    EXPECT_TRUE(SaveSymbolLines(server).isEmpty());

    // The next login with the same server, account and permission.
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome.path()));
    platform::ScriptedPrompt prompt;
    prompt.answers = {platform::PromptAnswer::Ok};
    Client next;
    ASSERT_NO_FATAL_FAILURE(next.Open(server));
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_EQ(prompt.calls[0].buttons, platform::PromptButtons::OkCancel);
    EXPECT_TRUE(prompt.calls[0].text.contains(QStringLiteral("考号 ") + given.studentId))
        << prompt.calls[0].text.toStdString();
    EXPECT_TRUE(prompt.calls[0].text.contains(QStringLiteral("总分 9")));

    const std::vector<demo::Submission> stored = server.Submissions();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].userId, given.userId);
    EXPECT_EQ(stored[0].permissionId, given.permissionId);
    EXPECT_EQ(stored[0].studentId, given.studentId);
    EXPECT_EQ(stored[0].mark, given.mark);
    EXPECT_EQ(stored[0].submarks, given.submarks);
    EXPECT_EQ(stored[0].tag, given.tag);
    EXPECT_EQ(stored[0].isExceptional, given.isExceptional);
    EXPECT_EQ(stored[0].description, given.description);
    EXPECT_EQ(SaveSymbolLines(server), f8Lines) << "byte for byte the request F8 sends";
    EXPECT_TRUE(JournalFiles(dataHome.path()).isEmpty()) << "accepted, so no longer kept";
    EXPECT_FALSE(next.window->PaperLoaded);
}

} // namespace
