// The workstation that gets killed: logs in to the demo server named on the command line, marks one paper
// as tests/marking/JournalScript.h does, prints "READY <student> <total>" and waits to be killed
// (SIGKILL from the test). Its local files are in the folder given second; its user data folder is the
// XDG_DATA_HOME it was started with. Every message box is printed as "PROMPT <text>" and answered
// "取消", so nothing is submitted here.
#include "app/StartUp.h"
#include "marking/UntMainWindow.h"
#include "platform/core/Http.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "server/UntPublic.h"
#include "tests/marking/JournalScript.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>

namespace {

void Say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class PrintingPrompt : public platform::Prompt {
public:
    platform::PromptAnswer Ask(const QString& text, const QString&, platform::PromptButtons,
                               platform::PromptIcon) override {
        Say(QStringLiteral("PROMPT ") + QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        return platform::PromptAnswer::Cancel;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    QApplication app(argc, argv);
    app::SetProgramNames(); // as the program does: its user data folder is the program's
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        Say(QStringLiteral("FAILED usage: JournalKillHelper <server address> <local file folder>"));
        return 2;
    }
    // A test that never kills it must not leave it behind.
    QTimer::singleShot(120000, &app, [] { QCoreApplication::exit(4); });

    PrintingPrompt prompt;
    platform::Prompt::SetCurrent(&prompt);
    platform::HttpClient http(platform::HttpTimeouts{2000, 5000, 10000});
    platform::XmlDocument xml;
    TPublicFuctionObject context(http, xml);
    TFrmMainWindow::SetLocalFileFolder(args[2]);

    namespace script = tallyra::test::journal;
    QString problem = script::LogInAsMarker(context, args[1]);
    if (!problem.isEmpty()) {
        Say(QStringLiteral("FAILED ") + problem);
        return 3;
    }
    context.SystemType = QStringLiteral("P");
    TFrmMainWindow window(context);
    problem = script::ShowWorkstation(window);
    if (problem.isEmpty()) problem = script::MarkOnePaper(window);
    if (!problem.isEmpty()) {
        Say(QStringLiteral("FAILED ") + problem);
        return 3;
    }
    Say(QStringLiteral("READY ") + context.StudentId + QLatin1Char(' ') + window.ScorePanel->text());
    const int code = app.exec();
    platform::Prompt::SetCurrent(nullptr);
    return code;
}
