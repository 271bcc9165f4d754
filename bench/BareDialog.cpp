// The start-up benchmark's reference: the least a Qt Widgets program does to show a dialog (an application
// object and an empty dialog of the login dialog's size); with --exit-at-login it ends as the program does.
#include "app/StartUpProbe.h"

#include <QApplication>
#include <QDialog>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QDialog dialog;
    dialog.resize(400, 248);
    if (application.arguments().contains(QStringLiteral("--exit-at-login")))
        app::OnFirstPaint(dialog, [&dialog] {
            std::printf("login dialog: %s\n", dialog.windowTitle().toUtf8().constData());
            std::fflush(stdout);
            dialog.reject();
        });
    dialog.exec();
    return 0;
}
