// Paper display: fetching the next paper, downloading its pages into the hidden page views, cropping and
// stacking the cuts into one picture, painting in the knowledge points' frames, and showing the picture
// in the main view and the thumbnail.
#include "marking/PaperDisplay.h"

#include "marking/UntMainWindow.h"
#include "marking/WorkstationWidgets.h"
#include "platform/core/Gbk.h"
#include "platform/core/Http.h"
#include "platform/core/Prompt.h"
#include "platform/ui/JpegDecode.h"
#include "platform/ui/JpegDecodeArea.h"
#include "platform/ui/ObjectShape.h"
#include "server/TextRules.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <exception>

namespace marking {
namespace {} // namespace

// ---- Page view --------------------------------------------------------------------------------------

PageView::PageView(QWidget* parent) : platform::ImageView(parent) {
    SetBackground(kPageViewBackground);
    viewport()->setCursor(Qt::PointingHandCursor);
}

bool PageView::LoadPage(const QString& url) {
    DropPage();
    platform::HttpClient* http = GetHttpClient();
    if (!http || !url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) return false;
    try {
        m_jpeg = http->GetImage(url);
    } catch (const std::exception&) {
        return false; // the cut becomes a blank strip; the marker sees the gap
    }
    m_pageSize = platform::JpegSize(m_jpeg);
    if (m_pageSize.isEmpty()) m_jpeg.clear();
    return HasPage();
}

void PageView::DropPage() {
    m_jpeg.clear();
    m_pageSize = QSize();
}

bool PageView::DecodeArea(const QRect& area, QImage& into, const QPoint& at) const {
    return HasPage() && platform::DecodeJpegArea(m_jpeg, area, into, at);
}

// ---- Pure helpers -----------------------------------------------------------------------------------

QString FetchStatusText(qint64 fetchMs) {
    return QStringLiteral("提卷") + QString::number(fetchMs) + QStringLiteral("毫秒");
}

QString CropStatusText(qint64 cropMs) {
    return QStringLiteral("切割") + QString::number(cropMs) + QStringLiteral("毫秒");
}

platform::VectorObject FrameLabel(const platform::VectorObject& defaults, const TSubQuestion& point,
                                  bool withName) {
    platform::VectorObject o = defaults;
    o.kind = platform::ObjectKind::Text;
    o.rect = QRect(point.FrameLeft, point.FrameTop, point.FrameRight - point.FrameLeft,
                   point.FrameBottom - point.FrameTop);
    o.boxHighlight = true;
    o.brushStyle = platform::BrushStyle::Solid;
    o.transparency = 128;
    o.penColor = QColor(0, 0, 255);
    o.fontHeight = 60;
    o.fontName = QStringLiteral("宋体");
    o.text = withName ? point.SubId + QLatin1Char(':') + point.SubName : QString();
    o.alignment = platform::TextAlign::Center;
    o.editable = false;
    return o;
}

QRect CutArea(const TCutRecord& cut) {
    const int left = std::min(cut.CutLeft, cut.CutRight), right = std::max(cut.CutLeft, cut.CutRight);
    const int top = std::min(cut.CutTop, cut.CutBottom), bottom = std::max(cut.CutTop, cut.CutBottom);
    return QRect(left, top, right - left, bottom - top);
}

QString NoPaperMessage(const QString& studentId) {
    const QString id = TrimBlanks(studentId);
    if (id.isEmpty() || id == QStringLiteral("none")) return QStringLiteral("没有试卷可再提供了!!");
    if (id == QStringLiteral("error")) return QStringLiteral("提卷错误，请稍后再试!!");
    return QString();
}

bool HistoryInUse(const QString& markType, int markTimes) {
    static const QStringList kTypes = {QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04"),
                                       QStringLiteral("05")};
    return kTypes.contains(markType) && markTimes >= 2;
}

} // namespace marking

namespace {

void ClearView(platform::ImageView& view) {
    view.ClearSelection();
    view.ClearImage();
    view.RemoveAllObjects();
}

} // namespace

// ---- One cut ----------------------------------------------------------------------------------------

namespace {

marking::PageView* PageViewOfSlot(const QList<platform::ImageView*>& views, int slot) {
    if (slot < 0 || slot >= views.size()) return nullptr;
    return qobject_cast<marking::PageView*>(views[slot]);
}

} // namespace

namespace {

// Fetches the page of cut i (or finds it in its slot) and tells which part of it the cut is.
marking::CutPiece FetchCut(TFrmMainWindow& window, int i) {
    TPublicFuctionObject& context = window.Context();
    const TCutRecord cut = context.Cuts[i];
    const bool automatic = context.CutMode == marking::kAutomaticCutMode;
    const int slot = context.FindImageSlot(cut.PageNo);
    const bool slotKnown = slot >= 0 && slot < context.ImageSlots.size();
    QElapsedTimer clock;
    clock.start();

    // The page view of the slot; a page with no view of its own (more pages than page views, or every slot
    // taken by other pages) goes through the spare view, so a cut never comes from another page.
    marking::PageView* page = PageViewOfSlot(window.PageViews, slot);
    const bool heldByOther = automatic && slotKnown && context.ImageSlots[slot].Loaded &&
                             context.ImageSlots[slot].PageNo != cut.PageNo;
    const QString url = context.PageImageUrl(automatic ? cut.PageNo : cut.ImageNo);
    if (!page || heldByOther) {
        auto* spare = qobject_cast<marking::PageView*>(window.SparePageView);
        if (!spare) {
            spare = new marking::PageView(window.WorkPageControl);
            spare->SetHttpClient(&context.Http());
            spare->hide();
            window.SparePageView = spare;
        }
        spare->LoadPage(url);
        page = spare;
    } else {
        if (!automatic || !context.ImageSlots[slot].Loaded) page->LoadPage(url);
        context.ImageSlots[slot].PageNo = cut.PageNo;
        context.ImageSlots[slot].Loaded = true;
    }

    marking::CutPiece piece;
    piece.fetchMs = clock.elapsed();
    // A page that could not be fetched leaves a white strip of the cut's size, so the cuts below it and
    // the knowledge points' frames stay where the question parameters put them.
    if (page->HasPage()) {
        piece.jpeg = page->Jpeg();
        const QRect whole(QPoint(0, 0), page->PageSize());
        piece.area = automatic ? marking::CutArea(cut) & whole : whole;
    } else {
        piece.area = QRect(QPoint(0, 0), marking::CutArea(cut).size());
    }
    return piece;
}

// Every cut of the paper in hand, stacked into the target's picture; the boxes are laid over it.
void ComposeAllCuts(TFrmMainWindow& window, platform::ImageView& target,
                    const std::vector<platform::VectorObject>& boxes = {}) {
    std::vector<marking::CutPiece> pieces;
    for (int i = 0; i < window.Context().Cuts.size(); ++i)
        pieces.push_back(FetchCut(window, i));
    if (pieces.empty()) return;
    window.LoadStatusText = marking::FetchStatusText(pieces.back().fetchMs);
    const qint64 ms = marking::StackPieces(target.Image(), pieces, boxes);
    target.Update();
    window.LoadStatusText += marking::CropStatusText(std::max<qint64>(ms, 0));
}

} // namespace

void TFrmMainWindow::ComposeCut(int i, platform::ImageView& target) {
    if (i < 0 || i >= context_.Cuts.size()) return;
    const marking::CutPiece piece = FetchCut(*this, i);
    LoadStatusText = marking::FetchStatusText(piece.fetchMs);
    QElapsedTimer clock;
    clock.start();
    QImage& picture = target.Image();
    if (i == 0) picture = QImage();
    const QSize size = piece.area.isValid() ? piece.area.size() : QSize(0, 0);
    const int y = marking::GrowForPiece(picture, size);
    if (y >= 0 && !size.isEmpty() &&
        (piece.jpeg.isEmpty() || !platform::DecodeJpegArea(piece.jpeg, piece.area, picture, QPoint(0, y)))) {
        for (int row = y; row < y + size.height(); ++row)
            std::memset(picture.scanLine(row), 0xff, size_t(size.width()) * 3);
    }
    target.Update();
    LoadStatusText += marking::CropStatusText(clock.elapsed());
}

// ---- Loading a paper --------------------------------------------------------------------------------

void TFrmMainWindow::ActLoadPaperExecute() {
    // Without its question group's parameters a paper would be shown blank and scored against nothing.
    if (!EnsureQuestionParams()) return;
    context_.ResetImageSlots();
    if (ComboBoxException && ComboBoxException->count() > 0) ComboBoxException->setCurrentIndex(0);
    if (!context_.GetQuestion()) return; // the marker may simply press F5 again

    if (const QString message = marking::NoPaperMessage(context_.StudentId); !message.isEmpty()) {
        ClearView(*MyImageEnView);
        ClearView(*ViewImageEnVect1);
        platform::Prompt::Current().Ask(message, QStringLiteral("提示信息"));
        return;
    }

    PaintingSuspended suspended(this);
    ActLoadPaper->setEnabled(false);
    ActSavePaper->setEnabled(true);
    ActViewOri->setEnabled(true);
    PaperLoaded = true;

    BuildPaperPicture();

    ApplyZoomSetting();
    ViewImageEnVect->viewport()->update();
    ViewImageEnVect->setEnabled(true);
    FillHistory();
    if (marking::HistoryInUse(context_.MarkType, context_.MarkTimes)) {
        if (!HistList.isEmpty()) {
            ShowTagMarks(HistList.last().Tag);
            ViewImageEnVect->SetMode(platform::InteractionMode::PutText);
        }
        DockPanelHist->show();
    } else {
        DockPanelHist->hide();
    }
    ShowRecalledScores();
    ViewImageEnVect->SetViewXY(0, 0);
    LabelStatus->setText(LoadStatusText);
    Pace.PaperShown(PaceNow());
}

void TFrmMainWindow::BuildPaperPicture() {
    LoadStatusText.clear();
    platform::ImageView& main = *ViewImageEnVect;
    platform::ImageView& composition = *ViewImageEnVect1;
    platform::ImageView& thumbnail = *MyImageEnView;
    const int cuts = static_cast<int>(context_.Cuts.size());
    const int points = static_cast<int>(context_.SubQuestions.size());
    if (points == 0) return;
    main.SetTurned(false); // every paper opens as composed; the marker turns it if need be

    if (points == 1) {
        ClearView(thumbnail);
        // No marks of an earlier paper may stay on this one.
        main.RemoveAllObjects();
        main.ClearSelection();
        ComposeAllCuts(*this, main);
        // One knowledge point: the whole picture is its frame, whatever the parameters said.
        TSubQuestion& point = context_.SubQuestions[0];
        point.FrameLeft = 0;
        point.FrameTop = 0;
        point.FrameRight = main.ImageWidth();
        point.FrameBottom = main.ImageHeight();
        thumbnail.SetImage(main.Image()); // shares the pixels: the thumbnail never changes them
        thumbnail.FitToWidth();
        return;
    }

    ClearView(thumbnail);
    ClearView(main);
    // The composition view keeps its picture's buffer for the next one (it is never seen).
    composition.ClearSelection();
    composition.RemoveAllObjects();
    if (cuts == 0) composition.ClearImage();
    AddFrameLabels();
    // The frames become part of the paper: the marker sees them and cannot move or delete them. Their
    // boxes are laid over the rows while those are decoded; names (and any other shape) are painted after.
    std::vector<platform::VectorObject> boxes, painted;
    for (int pos = 0; pos < composition.ObjectCount(); ++pos) {
        platform::VectorObject frame = *composition.Object(composition.ObjectHandle(pos));
        if (!frame.IsVisible()) continue;
        if (!marking::IsBoxShaped(frame)) {
            painted.push_back(frame);
            continue;
        }
        boxes.push_back(frame);
        frame.brushStyle = platform::BrushStyle::None;
        frame.penStyle = platform::PenStyle::None;
        if (!frame.text.isEmpty()) painted.push_back(frame);
    }
    ComposeAllCuts(*this, composition, boxes);
    if (!composition.Image().isNull() && !painted.empty()) {
        QPainter painter(&composition.Image());
        painter.setRenderHint(QPainter::Antialiasing, composition.SmoothObjects());
        for (const platform::VectorObject& object : painted)
            platform::PaintObject(painter, object);
    }
    composition.viewport()->update();
    main.SetImage(composition.Image());
    thumbnail.SetImage(composition.Image());
    thumbnail.FitToHeight();
    main.viewport()->update();
}

void TFrmMainWindow::AddFrameLabels() {
    platform::ImageView& composition = *ViewImageEnVect1;
    composition.SetSmoothObjects(true);
    for (TSubQuestion& point : context_.SubQuestions)
        point.FrameObject = composition.AddObject(
            marking::FrameLabel(composition.NewObjectDefaults(), point, context_.ViewQuestionName));
}

// ---- Page views -------------------------------------------------------------------------------------

void TFrmMainWindow::EnsurePageViews(int n) {
    n = std::max(n, 0);
    for (int k = static_cast<int>(PageViews.size()); k < n; ++k) {
        auto* sheet = new QWidget(WorkPageControl);
        sheet->setObjectName(QStringLiteral("PageSheet%1").arg(k));
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new marking::PageView(sheet);
        view->setObjectName(QStringLiteral("PageView%1").arg(k));
        view->SetHttpClient(&context_.Http());
        layout->addWidget(view);
        const int tab = WorkPageControl->addTab(sheet, QString::number(k + 1));
        WorkPageControl->setTabToolTip(tab, QString::number(k));
        PageSheets.append(sheet);
        PageViews.append(view);
    }
    while (PageViews.size() > n) {
        delete PageViews.takeLast(); // each view before its sheet
        delete PageSheets.takeLast();
    }
    if (WorkPageControl->count() > 0) WorkPageControl->setCurrentIndex(0);
}
