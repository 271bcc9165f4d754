// Program entry: the shared objects, the login dialog, then exactly one working window.
#include "app/ErrorReport.h"
#include "app/StartUp.h"
#include "app/StartUpProbe.h"
#include "app/UntLogin.h"
#include "marking/UntMainWindow.h"
#include "platform/core/Http.h"
#include "platform/core/MemoryArenas.h"
#include "platform/core/XmlDocument.h"
#include "platform/ui/MessageBoxPrompt.h"
#include "platform/ui/Translation.h"
#include "server/UntPublic.h"
#include "views/UntViewTeach.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char** argv) {
    platform::UseFewMemoryArenas();
    // The HTTP client, the XML document and the server context exist before any window.
    platform::HttpClient http(app::ProgramHttpTimeouts());
    platform::XmlDocument xml;
    TPublicFuctionObject context(http, xml);

    app::TallyraApplication application(argc, argv);
    app::SetProgramNames();
    application.setQuitOnLastWindowClosed(false);
    platform::InstallChineseTranslation(application);
    // Every request blocks the window; show that it is busy.
    http.SetBusyHandler([](bool busy) {
        if (busy)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    platform::MessageBoxPrompt prompt;
    platform::Prompt::SetCurrent(&prompt);
    if (!app::TextConversionReady()) {
        platform::Prompt::SetCurrent(nullptr);
        http.SetBusyHandler(nullptr);
        return 1;
    }

    // For the package check and the start-up benchmark (not for markers): `tallyra --exit-at-login` starts as
    // ever and, once the login dialog has painted, prints its caption and the local files' folder and ends.
    const bool exitAtLogin = application.arguments().contains(QStringLiteral("--exit-at-login"));
    {
        TFrmLogin login(context);
        if (exitAtLogin)
            app::OnFirstPaint(login, [&login] {
                std::printf("login dialog: %s\nlocal files: %s\n", login.windowTitle().toUtf8().constData(),
                            TFrmMainWindow::LocalFileFolder().toUtf8().constData());
                std::fflush(stdout);
                login.reject();
            });
        login.exec();
    }
    if (context.LoggedIn) {
        if (context.SystemType == QStringLiteral("P")) {
            TFrmMainWindow window(context);
            app::RunModal(window);
        } else {
            TFrmViewTech window(context);
            app::RunModal(window);
        }
        context.LoggedIn = false;
    }
    platform::Prompt::SetCurrent(nullptr);
    http.SetBusyHandler(nullptr);
    return 0;
}
