// Zoom of the main view (remembered in "Config.InI"), the history rows of the paper in hand, and the
// drawing of a stored marks string.
#include "marking/Marks.h"
#include "marking/UntMainWindow.h"
#include "platform/core/Gbk.h"
#include "platform/core/ProfileFile.h"
#include "platform/ui/ImageView.h"
#include "server/TextRules.h"
#include "server/TurnRecords.h"
#include "server/UntPublic.h"

#include <QLabel>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QString kFitZoom = QStringLiteral("适应大小");

// The look of a stored text that is not a score: red, centred, 60 high, fixed in place.
platform::VectorObject StoredTextMark(platform::ImageView& view, const QPoint& corner, const QString& text) {
    platform::VectorObject o = view.NewObjectDefaults();
    o.kind = platform::ObjectKind::Text;
    o.text = text;
    o.fontHeight = marking::kMarkFontHeight;
    o.rect = QRect(corner.x(), corner.y(), marking::MarkWidth(text), marking::kMarkFontHeight);
    o.penStyle = platform::PenStyle::None;
    o.penColor = QColor(255, 0, 0);
    o.alignment = platform::TextAlign::Center;
    o.editable = false;
    o.style = platform::StyleMovable | platform::StyleVisible;
    return o;
}

platform::VectorObject StoredShapeMark(platform::ImageView& view, platform::ObjectKind kind,
                                       const TStoredMark& mark) {
    platform::VectorObject o = view.NewObjectDefaults();
    o.kind = kind;
    // The second corner is first + size - 1, as the Tag string's sizes were measured.
    o.rect = QRect(mark.Left, mark.Top, mark.Width, mark.Height);
    o.penStyle = platform::PenStyle::Solid;
    o.fontHeight = marking::kMarkFontHeight;
    marking::ApplyDrawnShapeLook(o);
    return o;
}

// One record of a Tag string onto the view.
void DrawStoredMark(platform::ImageView& view, const TStoredMark& mark) {
    const QString& type = mark.Type;
    if (type == QLatin1String("0") || type == QLatin1String("2")) {
        const QPoint corner(mark.Left, mark.Top);
        const QString& text = mark.Text;
        if (type == QLatin1String("0"))
            marking::AddAnchorMark(view, marking::AnchorMarkKind::Quick, corner, text,
                                   marking::MarkWidth(text));
        else
            view.AddObject(StoredTextMark(view, corner, text));
    } else if (type == QLatin1String("1")) {
        view.AddObject(StoredShapeMark(view, platform::ObjectKind::Line, mark));
    } else if (type == QLatin1String("3")) {
        view.AddObject(StoredShapeMark(view, platform::ObjectKind::Box, mark));
    } else if (type == QLatin1String("4")) {
        view.AddObject(StoredShapeMark(view, platform::ObjectKind::Ellipse, mark));
    }
}

} // namespace

void TFrmMainWindow::ApplyZoomSetting() {
    ViewImageEnVect->SetZoom(ZoomFor(ViewImageEnVect->Image().size()));
}

double TFrmMainWindow::ZoomFor(QSize picture) const {
    if (context_.ZoomSetting == kFitZoom) return ViewImageEnVect->FitZoomFor(picture);
    int percent = 100;
    try {
        percent = ReadInteger(context_.ZoomSetting);
    } catch (const std::exception&) {
        percent = 100;
    }
    return percent;
}

void TFrmMainWindow::ViewImageEnVectViewChange(platform::ImageView& view, int kind) {
    if (kind != platform::kViewChangeZoom) return;
    // Truncated towards zero; printed from the double so that no zoom can overflow an integer.
    context_.ZoomSetting = QString::number(std::trunc(view.Zoom()), 'f', 0);
    platform::ProfileFile config = ConfigFile();
    const QString section = QStringLiteral("ViewPaper");
    config.WriteString(section, QStringLiteral("Vidio"), context_.ZoomSetting);
    config.WriteBool(section, QStringLiteral("ViewQuestionName"), context_.ViewQuestionName);
    config.WriteBool(section, QStringLiteral("PanelLeft"), context_.PanelLeft);
}

void TFrmMainWindow::ActSizeToLargeExecute() {
    if (!PaperLoaded) return;
    ViewImageEnVect->SetZoom(ViewImageEnVect->Zoom() * 1.1);
    ScorePanel->update();
}

void TFrmMainWindow::ActSizeToSmallExecute() {
    if (!PaperLoaded) return;
    ViewImageEnVect->SetZoom(ViewImageEnVect->Zoom() * 0.9);
    ScorePanel->update();
}

void TFrmMainWindow::ActSize100Execute() {
    ViewImageEnVect->SetZoom(100);
    ScorePanel->update();
}

void TFrmMainWindow::ActSizeWidthExecute() {
    ViewImageEnVect->FitToWidth();
    ScorePanel->update();
}

void TFrmMainWindow::ActSizeHeightExecute() {
    ViewImageEnVect->FitToHeight();
    ScorePanel->update();
}

void TFrmMainWindow::ActRotateExecute() {
    // The view turns with everything on it: the picture, the marks and the frames painted into it turn
    // together and every coordinate stays that of the composed picture, which is what the server stores and
    // what call-back and the commentary viewer show.
    ViewImageEnVect->Rotate180();
}

void TFrmMainWindow::DockPanelviewResize() {
    MyImageEnView->FitToHeight();
}

void TFrmMainWindow::FillHistory() {
    const QList<TTurnEntry> entries = ReadTurnEntries(context_.AllTurnInfo);
    const QSignalBlocker quiet(StringGridHist); // filling is no selection
    StringGridHist->setRowCount(0);
    StringGridHist->setRowCount(static_cast<int>(entries.size()));
    HistList = QList<THist>(entries.size());
    for (qsizetype j = 0; j < entries.size(); ++j) {
        const TTurnEntry& entry = entries[j];
        if (!entry.Complete) continue;
        HistList[j] = THist{entry.First, entry.Second, entry.Tag};
        StringGridHist->setItem(static_cast<int>(j), 0, new QTableWidgetItem(entry.First));
        StringGridHist->setItem(static_cast<int>(j), 1, new QTableWidgetItem(entry.Second));
    }
    StringGridHist->setCurrentCell(-1, -1);
    StringGridHist->viewport()->update();
}

void TFrmMainWindow::ShowTagMarks(const QString& tag) {
    platform::ImageView& view = *ViewImageEnVect;
    if (!PaperLoaded || view.ImageHeight() < 1) return;
    view.setUpdatesEnabled(false);
    // Whatever was drawn stays, is counted and shown, also when a bad record stops the drawing.
    const auto finish = [this, &view] {
        ShowTotal(RecountMarks());
        ShowCounters();
        view.setUpdatesEnabled(true);
    };
    try {
        view.RemoveAllObjects();
        ReadWorkstationMarks(tag, [&view](const TStoredMark& mark) { DrawStoredMark(view, mark); });
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
