#pragma once
// The marking workstation against the demo server started in-process: the marker's server context, a
// temporary folder for "Config.InI" and "Comment.TXT", a scripted prompt and the window itself.
#include "marking/UntMainWindow.h"
#include "marking/WorkstationWidgets.h"
#include "platform/core/Gbk.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/Prompt.h"
#include "tests/demo-server/DemoServerFixture.h"
#include "tests/support/gui/DialogWatch.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class WorkstationTest : public DemoServerTest {
protected:
    void SetUp() override {
        DemoServerTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        TFrmMainWindow::SetLocalFileFolder(folder.path());
    }

    void TearDown() override {
        window.reset();
        TFrmMainWindow::SetLocalFileFolder(QString());
    }

    void WriteLocalFile(const QString& name, const QString& text) {
        QFile file(folder.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(platform::ToGbk(text));
    }
    // "Config.InI" with section "ViewPaper" holding these "Key=Value" lines.
    void WriteConfig(const QString& lines) {
        WriteLocalFile(QStringLiteral("Config.InI"), QStringLiteral("[ViewPaper]\r\n") + lines);
    }
    QString ConfigValue(const QString& key) const {
        return platform::ProfileFile(TFrmMainWindow::ConfigFilePath())
            .ReadString(QStringLiteral("ViewPaper"), key, QStringLiteral("<missing>"));
    }

    // Logs the marker in (as the login dialog would) and shows the workstation.
    TFrmMainWindow& Open() {
        EXPECT_TRUE(Login());
        ctx.SystemType = QStringLiteral("P");
        window = std::make_unique<TFrmMainWindow>(ctx);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        return *window;
    }

    // The workstation on a permission found in "Config.InI", so no settings dialog comes up.
    TFrmMainWindow& OpenOn(const QString& permissionId) {
        WriteConfig(QStringLiteral("PermissionId=") + permissionId + QStringLiteral("\r\n"));
        return Open();
    }

    // Request lines of the server's log that ask for `path`.
    QStringList Requests(const QString& path) const {
        QStringList lines;
        for (const QString& line : server.RequestLog())
            if (line.startsWith(QStringLiteral("GET ") + path + QLatin1Char('?'))) lines.append(line);
        return lines;
    }

    // Answers the next modal dialog of type D that opens (the answer runs inside its exec()) and
    // closes it. Returns a flag that tells whether one was seen.
    template <class D> std::shared_ptr<bool> WhenDialogOpens(std::function<void(D&)> answer = {}) {
        qDeleteAll(dialogWatch.findChildren<QTimer*>()); // an earlier watch that saw nothing ends here
        return tallyra::test::AnswerNextDialog<D>(dialogWatch, std::move(answer));
    }

    QObject dialogWatch;
    QTemporaryDir folder;
    platform::ScriptedPrompt prompt;
    std::unique_ptr<TFrmMainWindow> window;
};
