#pragma once
// Draws one scanned page of a student's answer sheet: white paper, printed questions,
// handwriting-like answers, the student-information box on page 1 and the student id and
// page number printed large at the foot. Needs a QGuiApplication (fonts).
#include "tools/demo-server/DataSet.h"

#include <QImage>

namespace demo {

// RGB888 image of `page` (1-based) at the data set's resolution; deterministic per student.
QImage RenderPage(const DataSet& data, const Student& student, int page);
// Looks the fonts up once on the calling (main) thread, before the worker threads draw pages.
void LoadFonts();

} // namespace demo
