// Placeholder definitions of the paper display; the paper display concern replaces this file.
#include "marking/UntMainWindow.h"

void TFrmMainWindow::ActLoadPaperExecute() {}
void TFrmMainWindow::EnsurePageViews(int) {}
void TFrmMainWindow::ComposeCut(int, platform::ImageView&) {}
void TFrmMainWindow::AddFrameLabels() {}
