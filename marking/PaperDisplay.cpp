// Paper display: fetching the next paper, downloading its pages into the hidden page views, cropping and
// stacking the cuts into one picture, painting in the knowledge points' frames, and showing the picture
// in the main view and the thumbnail.
#include "marking/PaperDisplay.h"

#include "marking/PaperJournal.h"
#include "marking/UntMainWindow.h"
#include "marking/WorkstationWidgets.h"
#include "platform/core/Gbk.h"
#include "platform/core/Http.h"
#include "platform/core/Prompt.h"
#include "platform/ui/JpegDecode.h"
#include "platform/ui/JpegDecodeArea.h"
#include "platform/ui/JpegFeed.h"
#include "platform/ui/ObjectShape.h"
#include "platform/ui/PaintAhead.h"
#include "platform/ui/PictureReduction.h"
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
#include <future>
#include <memory>
#include <system_error>
#include <utility>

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

bool PageView::SetPage(const QByteArray& jpeg) {
    DropPage();
    m_jpeg = jpeg;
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

// Clears a view whose new picture is set before anything paints again: the picture is let go (so the
// buffer it shares can be composed into) without the view taking in an empty picture first. Showing
// nothing in between would hide and show its scroll bars, and every such change lays the window out
// again.
void ClearViewForNewPicture(platform::ImageView& view) {
    view.ClearSelection();
    view.Image() = QImage(); // a paint before the new picture comes would still see it changed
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

// The spare page view: for a page with no view of its own.
marking::PageView& Spare(TFrmMainWindow& window) {
    auto* spare = qobject_cast<marking::PageView*>(window.SparePageView);
    if (!spare) {
        spare = new marking::PageView(window.WorkPageControl);
        spare->SetHttpClient(&window.Context().Http());
        spare->hide();
        window.SparePageView = spare;
    }
    return *spare;
}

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
        page = &Spare(window);
        page->LoadPage(url);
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

// One page download of a paper load: the view that keeps the page, and the bytes as they arrive.
struct PageDownload {
    marking::PageView* view = nullptr;
    QString url;
    std::shared_ptr<platform::JpegFeed> feed = std::make_shared<platform::JpegFeed>();
    std::future<void> done;
    qint64 arrivedMs = 0; // when the last byte came, from the start of the load
    QSize size;           // from the page's header, as soon as that came
    QByteArray bytes;     // the whole page once it came
    bool complete = false;
};

// What a cut is cut out of: a download of this load, or the page its view already held.
struct CutSource {
    int download = -1;
    marking::PageView* held = nullptr;
    QRect cutArea;
};

// The HTTP clients the downloads use, one per download at a time, kept so that their connections stay
// open from paper to paper. Only the user-interface thread hands them out.
platform::HttpClient& DownloadClient(size_t k) {
    static std::vector<std::unique_ptr<platform::HttpClient>> clients;
    while (clients.size() <= k)
        clients.push_back(std::make_unique<platform::HttpClient>());
    return *clients[k];
}

// Decides, cut by cut as loading them one after the other would, which view keeps which page and which
// pages are downloaded (the slots are claimed as then); downloads nothing yet.
std::vector<CutSource> PlanDownloads(TFrmMainWindow& window, std::vector<PageDownload>& downloads) {
    TPublicFuctionObject& context = window.Context();
    const bool automatic = context.CutMode == marking::kAutomaticCutMode;
    std::vector<CutSource> sources;
    std::vector<std::pair<marking::PageView*, int>> lastDownload; // of each view
    const auto download = [&](marking::PageView* view, const QString& url) {
        downloads.emplace_back();
        downloads.back().view = view;
        downloads.back().url = url;
        const int k = int(downloads.size()) - 1;
        auto it = std::find_if(lastDownload.begin(), lastDownload.end(),
                               [view](const auto& entry) { return entry.first == view; });
        if (it == lastDownload.end())
            lastDownload.emplace_back(view, k);
        else
            it->second = k;
        return k;
    };
    for (const TCutRecord& cut : context.Cuts) {
        const int slot = context.FindImageSlot(cut.PageNo);
        const bool slotKnown = slot >= 0 && slot < context.ImageSlots.size();
        marking::PageView* page = PageViewOfSlot(window.PageViews, slot);
        const bool heldByOther = automatic && slotKnown && context.ImageSlots[slot].Loaded &&
                                 context.ImageSlots[slot].PageNo != cut.PageNo;
        const QString url = context.PageImageUrl(automatic ? cut.PageNo : cut.ImageNo);
        CutSource source;
        source.cutArea = marking::CutArea(cut);
        if (!page || heldByOther) {
            source.download = download(&Spare(window), url);
        } else {
            if (!automatic || !context.ImageSlots[slot].Loaded) {
                source.download = download(page, url);
            } else {
                auto it = std::find_if(lastDownload.begin(), lastDownload.end(),
                                       [page](const auto& entry) { return entry.first == page; });
                if (it != lastDownload.end())
                    source.download = it->second;
                else
                    source.held = page;
            }
            context.ImageSlots[slot].PageNo = cut.PageNo;
            context.ImageSlots[slot].Loaded = true;
        }
        sources.push_back(source);
    }
    return sources;
}

// Starts a download on a thread of its own; its bytes go into its feed as they arrive. A page that cannot
// be downloaded (or whose address is no HTTP address) ends its feed failed, as LoadPage fails.
void StartDownload(PageDownload& d, size_t k, const QElapsedTimer& clock) {
    platform::HttpClient* viewClient = d.view->GetHttpClient();
    if (!viewClient || !d.url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        d.feed->Finish(false);
        return;
    }
    platform::HttpClient& client = DownloadClient(k);
    client.SetTimeouts(viewClient->Timeouts());
    const auto run = [&client, &d, &clock] {
        platform::JpegFeed& feed = *d.feed;
        try {
            client.GetImage(
                d.url, [&feed](const char* data, size_t size) { feed.Append(data, size); },
                [&feed] { feed.Begin(); });
            d.arrivedMs = clock.elapsed();
            feed.Finish(true);
            d.bytes = feed.Bytes(); // here rather than on the waiting user-interface thread
        } catch (const std::exception&) {
            d.arrivedMs = clock.elapsed();
            feed.Finish(false);
        }
    };
    try {
        d.done = std::async(std::launch::async, run);
    } catch (const std::system_error&) {
        run(); // no thread to be had: download it here
    }
}

// The page downloads of one paper load. The first request goes out as soon as the paper is known, so the
// server's answer is on its way while the views are made ready; the others follow in ComposeAllCuts.
class PaperFetch {
public:
    explicit PaperFetch(TFrmMainWindow& window) : m_busyHandler(window.Context().Http().BusyHandler()) {
        m_clock.start();
        if (window.Context().Cuts.isEmpty()) return;
        sources = PlanDownloads(window, downloads);
        downloads.shrink_to_fit(); // the downloads' threads hold on to their elements
        // One blocking action for the marker, as a single request is.
        if (downloads.empty()) m_busyHandler = nullptr;
        if (m_busyHandler) m_busyHandler(true);
        if (!downloads.empty()) StartDownload(downloads.front(), 0, m_clock);
    }
    ~PaperFetch() {
        for (PageDownload& d : downloads)
            if (d.done.valid()) d.done.wait(); // no thread outlives the element it writes
        EndBusy();
    }
    PaperFetch(const PaperFetch&) = delete;
    PaperFetch& operator=(const PaperFetch&) = delete;

    // Each request goes out once the server has begun to answer the one before: the server sees them in
    // the order of the cuts, as when they went one after the other, and the answers still come together.
    void StartTheRest() {
        for (size_t k = 1; k < downloads.size(); ++k) {
            downloads[k - 1].feed->WaitBegun();
            StartDownload(downloads[k], k, m_clock);
        }
    }
    void EndBusy() {
        if (m_busyHandler) std::exchange(m_busyHandler, nullptr)(false);
    }

    std::vector<PageDownload> downloads;
    std::vector<CutSource> sources;

private:
    QElapsedTimer m_clock;
    std::function<void(bool)> m_busyHandler;
};

// Every cut of the paper in hand, stacked into the target's picture; the boxes are laid over it. The pages
// are downloaded at once, each decoded as its bytes arrive. With `reductions`, the halved copies that
// painting the picture small needs are made on the way.
void ComposeAllCuts(TFrmMainWindow& window, PaperFetch& fetch, platform::ImageView& target,
                    const std::vector<platform::VectorObject>& boxes = {},
                    std::vector<QImage>* reductions = nullptr, const marking::PaintPlanner& planAhead = {}) {
    if (window.Context().Cuts.isEmpty()) return;
    std::vector<PageDownload>& downloads = fetch.downloads;
    const std::vector<CutSource>& sources = fetch.sources;
    // The submitted paper's buffer, when the target has none of its own to compose into. Nothing paints
    // before the new picture is in it: the load does not run the event loop.
    if (!window.SparePicture.isNull() && !target.Image().isDetached())
        target.Image() = std::exchange(window.SparePicture, QImage());
    fetch.StartTheRest();
    // The layout needs every page's size: the headers come with the first bytes.
    for (PageDownload& d : downloads)
        d.size = platform::JpegSize(*d.feed);

    const auto piecesOf = [&](bool streamed) {
        std::vector<marking::CutPiece> pieces;
        for (const CutSource& source : sources) {
            marking::CutPiece piece;
            QSize size;
            if (source.download >= 0) {
                const PageDownload& d = downloads[size_t(source.download)];
                size = streamed ? d.size : (d.complete ? platform::JpegSize(d.bytes) : QSize());
                if (!size.isEmpty()) {
                    if (streamed)
                        piece.feed = d.feed;
                    else
                        piece.jpeg = d.bytes;
                }
            } else if (source.held->HasPage()) {
                size = source.held->PageSize();
                piece.jpeg = source.held->Jpeg();
            }
            // A page that could not be fetched leaves a white strip of the cut's size, so the cuts below it
            // and the knowledge points' frames stay where the question parameters put them.
            if (!size.isEmpty()) {
                const QRect whole(QPoint(0, 0), size);
                piece.area =
                    window.Context().CutMode == marking::kAutomaticCutMode ? source.cutArea & whole : whole;
            } else {
                piece.area = QRect(QPoint(0, 0), source.cutArea.size());
            }
            pieces.push_back(std::move(piece));
        }
        return pieces;
    };

    qint64 ms = marking::StackPieces(target.Image(), piecesOf(true), boxes, reductions, planAhead);
    bool lateFailure = false;
    for (PageDownload& d : downloads) {
        if (d.done.valid()) d.done.get();
        d.complete = d.feed->WaitFinished();
        if (d.bytes.isEmpty()) d.bytes = d.feed->Bytes();
        lateFailure = lateFailure || (!d.size.isEmpty() && !d.complete);
    }
    qint64 fetchMs = 0;
    for (const PageDownload& d : downloads)
        fetchMs = std::max(fetchMs, d.arrivedMs);
    fetch.EndBusy();
    // The views keep their pages (the last download of a view is the page it shows).
    for (PageDownload& d : downloads)
        d.view->SetPage(d.complete ? d.bytes : QByteArray());
    // A page that broke off after its first bytes had its place laid out as if it would come: lay the
    // picture out again as it stands.
    if (lateFailure) ms = marking::StackPieces(target.Image(), piecesOf(false), boxes, reductions, planAhead);
    window.LoadStatusText = marking::FetchStatusText(std::max<qint64>(fetchMs, 0));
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

    // Nothing paints while the paper is built: the load runs to its end without the event loop and asks
    // nothing of the marker, so the window shows the old state until the new one is complete. Suspending
    // the window's painting here would only make it repaint every control afterwards, not just the ones
    // that changed (a few milliseconds on every paper).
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
    Journal->PaperShown();
}

void TFrmMainWindow::BuildPaperPicture() {
    LoadStatusText.clear();
    platform::ImageView& main = *ViewImageEnVect;
    platform::ImageView& composition = *ViewImageEnVect1;
    platform::ImageView& thumbnail = *MyImageEnView;
    const int cuts = static_cast<int>(context_.Cuts.size());
    const int points = static_cast<int>(context_.SubQuestions.size());
    if (points == 0) return;
    // The first page is asked for before anything else: its answer is on its way while the views are made
    // ready for it.
    PaperFetch fetch(*this);
    main.SetTurned(false); // every paper opens as composed; the marker turns it if need be
    // The first paints of the new picture, in the main view and the thumbnail, are made while its rows
    // come in.
    std::shared_ptr<platform::PaintAhead> ahead, thumbnailAhead;
    const marking::PaintPlanner planAhead = [&](QSize size, int levels) {
        ahead = main.PlanPaintAhead(size, ZoomFor(size), levels);
        const double thumbnailZoom =
            points == 1 ? thumbnail.FitWidthZoomFor(size) : thumbnail.FitHeightZoomFor(size);
        thumbnailAhead = thumbnail.PlanPaintAhead(size, thumbnailZoom, levels);
        return std::vector{ahead, thumbnailAhead};
    };

    if (points == 1) {
        ClearViewForNewPicture(thumbnail);
        // No marks of an earlier paper may stay on this one.
        main.RemoveAllObjects();
        main.ClearSelection();
        std::vector<QImage> reductions;
        ComposeAllCuts(*this, fetch, main, {}, &reductions, planAhead);
        platform::KeepReductions(main.Image(), std::move(reductions));
        main.AdoptPaintAhead(std::move(ahead));
        // One knowledge point: the whole picture is its frame, whatever the parameters said.
        TSubQuestion& point = context_.SubQuestions[0];
        point.FrameLeft = 0;
        point.FrameTop = 0;
        point.FrameRight = main.ImageWidth();
        point.FrameBottom = main.ImageHeight();
        thumbnail.SetImage(main.Image()); // shares the pixels: the thumbnail never changes them
        thumbnail.FitToWidth();
        thumbnail.AdoptPaintAhead(std::move(thumbnailAhead));
        return;
    }

    ClearViewForNewPicture(thumbnail);
    ClearViewForNewPicture(main);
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
    std::vector<QImage> reductions;
    ComposeAllCuts(*this, fetch, composition, boxes, &reductions, planAhead);
    if (!composition.Image().isNull() && !painted.empty()) {
        QPainter painter(&composition.Image());
        painter.setRenderHint(QPainter::Antialiasing, composition.SmoothObjects());
        // The halved copies are made again over the rows the names may reach (a line of letters may run
        // past its box).
        int first = composition.ImageHeight(), last = 0;
        for (const platform::VectorObject& object : painted) {
            platform::PaintObject(painter, object);
            const int reach = object.Box().height() + 2 * std::max(object.fontHeight, 0) + object.penWidth;
            first = std::min(first, object.Box().top() - reach);
            last = std::max(last, object.Box().bottom() + 1 + reach);
        }
        painter.end();
        platform::RedoReductions(composition.Image(), reductions, first, last);
        for (platform::PaintAhead* plan : {ahead.get(), thumbnailAhead.get()})
            if (plan) plan->RedoPictureRows(composition.Image(), reductions, first, last);
    }
    platform::KeepReductions(composition.Image(), std::move(reductions));
    composition.viewport()->update();
    main.SetImage(composition.Image());
    main.AdoptPaintAhead(std::move(ahead));
    thumbnail.SetImage(composition.Image());
    thumbnail.FitToHeight();
    thumbnail.AdoptPaintAhead(std::move(thumbnailAhead));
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
