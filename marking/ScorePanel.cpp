// Placeholder definitions of the score panel; the score panel concern replaces this file.
#include "marking/UntMainWindow.h"

#include "server/UntPublic.h"

#include <QAction>

void TFrmMainWindow::RebuildScorePanel() {
    if (context_.FindCurrentPermission() < 0) {
        ActLoadPaper->setEnabled(false);
        return;
    }
    ApplyInputMode(context_.InputMode);
}
void TFrmMainWindow::BuildScoreGrids(const QString&) {}
void TFrmMainWindow::ApplyInputMode(int) {
    ApplyGroupBarSide();
}
void TFrmMainWindow::GridClickCell(int, int) {}
void TFrmMainWindow::ActChangeModeExecute() {}
void TFrmMainWindow::DockPanelFunctionResize() {}
