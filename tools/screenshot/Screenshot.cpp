// tallyra-screenshot: the picture of the README. Logs in to a running marking server (the demo server)
// through the login dialog, opens the workstation on a question, takes a paper (F5), marks it as a marker
// does (scores typed into the score edits, a cross and a phrase clicked onto the answer) and saves the window
// as a PNG. Runs on the offscreen platform; the Chinese texts need a CJK font (fonts-noto-cjk).
//
//   tallyra-screenshot --server 127.0.0.1:8765 --out docs/screenshot.png
#include "app/UntLogin.h"
#include "marking/UntMainWindow.h"
#include "platform/core/Http.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Translation.h"
#include "server/UntPublic.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {

[[noreturn]] void Fail(const QString& why) {
    std::fprintf(stderr, "tallyra-screenshot: %s\n", qPrintable(why));
    std::exit(1);
}

// A key pressed and released where the focus is, as on a keyboard.
void Key(int key, const QString& text = {}) {
    QWidget* target = QApplication::focusWidget();
    if (!target) Fail(QStringLiteral("no widget has the focus"));
    QTest::sendKeyEvent(QTest::KeyAction::Press, target, Qt::Key(key), text, Qt::NoModifier);
    if (QWidget* now = QApplication::focusWidget())
        QTest::sendKeyEvent(QTest::KeyAction::Release, now, Qt::Key(key), text, Qt::NoModifier);
}

void Type(const QString& text) {
    for (const QChar ch : text)
        Key(Qt::Key_unknown, QString(ch));
}

void Settle() {
    for (int k = 0; k < 20; ++k)
        QApplication::processEvents();
}

// A left click on the main view at an image pixel.
void ClickImage(platform::ImageView& view, const QPoint& imagePixel) {
    const QPointF v = view.ImageToView(QPointF(imagePixel) + QPointF(0.5, 0.5));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(int(std::floor(v.x())), int(std::floor(v.y()))));
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication application(argc, argv);
    platform::InstallChineseTranslation(application);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Marking server address."),
                                    QStringLiteral("host:port"), QStringLiteral("127.0.0.1:8765"));
    const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("PNG to write."),
                                 QStringLiteral("file"), QStringLiteral("screenshot.png"));
    const QCommandLineOption question(QStringLiteral("question"), QStringLiteral("Permission to mark."),
                                      QStringLiteral("id"), QStringLiteral("SX1702"));
    parser.addOptions({server, out, question});
    parser.process(application);

    // The local files of a first start on this question, with two phrases of the marker's.
    QTemporaryDir folder;
    TFrmMainWindow::SetLocalFileFolder(folder.path());
    {
        QFile config(folder.filePath(QStringLiteral("Config.InI")));
        QFile phrases(folder.filePath(QStringLiteral("Comment.TXT")));
        if (!config.open(QIODevice::WriteOnly) || !phrases.open(QIODevice::WriteOnly))
            Fail(QStringLiteral("cannot write the local files"));
        config.write("[ViewPaper]\r\nPermissionId=" + parser.value(question).toLatin1() +
                     "\r\nAutoLoadPaper=0\r\n");
        // GBK: "思路正确" and "步骤不全".
        phrases.write("\xCB\xBC\xC2\xB7\xD5\xFD\xC8\xB7\r\n\xB2\xBD\xD6\xE8\xB2\xBB\xC8\xAB\r\n");
    }

    platform::HttpClient http;
    platform::XmlDocument xml;
    TPublicFuctionObject context(http, xml);
    platform::ScriptedPrompt prompt; // any message is a failure, told below

    {
        TFrmLogin login(context);
        login.show();
        if (!QTest::qWaitForWindowExposed(&login)) Fail(QStringLiteral("the login dialog did not show"));
        login.ServerIP->setFocus();
        Type(parser.value(server));
        login.edtUserName->setFocus();
        Type(QStringLiteral("marker"));
        login.edtPassWord->setFocus();
        Type(QStringLiteral("1234"));
        login.ComboBoxSystem->setCurrentIndex(0);
        QTest::mouseClick(login.btnLogin, Qt::LeftButton);
    }
    if (!context.LoggedIn || !prompt.calls.isEmpty())
        Fail(QStringLiteral("login failed: ") + (prompt.calls.isEmpty() ? QString() : prompt.calls[0].text));

    TFrmMainWindow window(context);
    window.setGeometry(0, 0, 1440, 900);
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window)) Fail(QStringLiteral("the workstation did not show"));
    Settle();
    if (window.ScoreEdits.size() < 2) Fail(QStringLiteral("no score edits for ") + parser.value(question));

    window.ScoreEdits[0]->setFocus();
    Key(Qt::Key_F5);
    Settle();
    if (!window.PaperLoaded) Fail(QStringLiteral("no paper came"));

    // Scores typed: Enter after each but the last, which would submit.
    window.ScoreEdits[0]->setFocus();
    const QStringList scores = {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("4")};
    for (int i = 0; i < window.ScoreEdits.size() && i < scores.size(); ++i) {
        Type(scores[i]);
        if (i + 1 < window.ScoreEdits.size()) Key(Qt::Key_Return);
    }
    // A cross after the second answer's result and a phrase below it, in that knowledge point's frame.
    platform::ImageView& view = *window.ViewImageEnVect;
    const TSubQuestion& second = context.SubQuestions.at(1);
    window.ActSymbolX->trigger();
    ClickImage(view, QPoint(second.FrameLeft + 580, second.FrameTop + 130));
    window.ComboBoxText->setCurrentIndex(1);
    window.ActPutText->trigger();
    ClickImage(view, QPoint(second.FrameLeft + 560, second.FrameTop + 340));
    window.ScoreEdits.back()->setFocus();
    Settle();
    if (!prompt.calls.isEmpty()) Fail(QStringLiteral("the workstation said: ") + prompt.calls[0].text);

    const QString path = parser.value(out);
    if (!window.grab().save(path, "PNG")) Fail(QStringLiteral("cannot write ") + path);
    std::printf("%s\n", qPrintable(path));
    window.close();
    return 0;
}
