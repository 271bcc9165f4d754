// The commentary viewer's display: the chosen student's answer composed from the server's images, cut
// by cut, stacked top to bottom; the marking turns in the turn box; the marks of the turn picked.
#include "views/UntViewTeach.h"

#include "app/ErrorReport.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/JpegDecode.h"
#include "server/TextRules.h"
#include "server/TurnRecords.h"
#include "views/ViewTeachMarks.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <climits>
#include <exception>
#include <vector>

namespace {

// The cut mode in which cuts are cropped out of page images (any other mode: each cut has an image).
const QString kAutomaticCutMode = QStringLiteral("自动");

// The slot already holding `page`, else the first one not loaded, else 0.
int FindSlot(const QList<TImageSlot>& table, int page) {
    const auto held =
        std::find_if(table.begin(), table.end(), [page](const TImageSlot& s) { return s.PageNo == page; });
    if (held != table.end()) return static_cast<int>(held - table.begin());
    const auto free = std::find_if(table.begin(), table.end(), [](const TImageSlot& s) { return !s.Loaded; });
    return free != table.end() ? static_cast<int>(free - table.begin()) : 0;
}

// A page view whose image could not be fetched holds none, so it never lends another student's page.
void Fetch(platform::ImageView& view, const QString& url) {
    if (!view.LoadFromUrl(url)) view.ClearImage();
}

// One cut's part of the picture: the crop, or for an image that could not be fetched the size of the white
// strip standing for it, so the cuts below it and the marks keep their places.
struct Piece {
    QImage image;
    QSize strip;
    bool wantsPageSize = false; // failed, and the whole image would have been used: a strip of a page's size
    QSize page;                 // the size of the image fetched for it
};

QSize CutSize(const TCutRecord& cut) {
    const qint64 width = std::abs(qint64(cut.CutRight) - cut.CutLeft);
    const qint64 height = std::abs(qint64(cut.CutBottom) - cut.CutTop);
    if (width < 1 || height < 1 || width > INT_MAX || height > INT_MAX) return QSize();
    return QSize(int(width), int(height));
}

// White of the given size; nothing when the size is no sensible picture.
QImage WhiteStrip(const QSize& size) {
    if (size.isEmpty() || qint64(size.width()) * size.height() > platform::kMaxDecodedPixels) return QImage();
    QImage blank(size, QImage::Format_RGB888);
    blank.fill(Qt::white);
    return blank;
}

// A failed image used whole takes the size of the nearest image fetched before it, else after it: the
// pages of one answer sheet share their size.
void SizeStripsAsPages(std::vector<Piece>& pieces) {
    QSize last;
    for (Piece& p : pieces) {
        if (p.page.isValid()) last = p.page;
        if (p.wantsPageSize && last.isValid()) {
            p.strip = last;
            p.wantsPageSize = false;
        }
    }
    QSize next;
    for (auto p = pieces.rbegin(); p != pieces.rend(); ++p) {
        if (p->page.isValid()) next = p->page;
        if (p->wantsPageSize && next.isValid()) p->strip = next;
    }
}

} // namespace

void TFrmViewTech::ListViewSelectItem(QTreeWidgetItem* Item, bool Selected) {
    if (!Item || !Selected) return;
    try {
        DisplayStudent(*Item);
    } catch (const std::exception& e) {
        app::ReportError(QString::fromUtf8(e.what()));
    }
}

void TFrmViewTech::DisplayStudent(const QTreeWidgetItem& item) {
    setUpdatesEnabled(false);
    const auto resume = qScopeGuard([this] { setUpdatesEnabled(true); });

    // Nothing fetched for an earlier student is reused.
    std::fill(PageSlots.begin(), PageSlots.end(), TImageSlot{-1, false});
    ImageEnVect->RemoveAllObjects();
    ImageEnVect->BlankImage();
    context_.StudentId = item.text(kIdColumn);
    ComposeCuts();
    ImageEnVect->Update();

    FillTurns(item.text(kTurnsColumn));
    if (ComboBoxTurn->count() > 0) {
        ComboBoxTurn->setCurrentIndex(ComboBoxTurn->count() - 1);
        DrawTurn(ComboBoxTurn->count() - 1);
    }
}

void TFrmViewTech::ComposeCuts() {
    const bool automatic = context_.CutMode == kAutomaticCutMode;
    std::vector<Piece> pieces;
    for (const TCutRecord& cut : CutList) {
        platform::ImageView& page = PageViewFor(cut, automatic);
        Piece piece;
        if (page.ImageHeight() > 0) {
            if (automatic)
                page.Select(cut.CutLeft, cut.CutTop, cut.CutRight, cut.CutBottom);
            else
                page.SelectAll();
            piece.image = page.SelectedImage();
            piece.page = page.Image().size();
            page.ClearSelection();
        } else {
            // A page crop keeps the cut's size; an image used whole has the cut's size where the cut gives
            // one, else a page's. An empty crop of a page would have given nothing and gives nothing.
            piece.strip = CutSize(cut);
            piece.wantsPageSize = !automatic && piece.strip.isEmpty();
        }
        pieces.push_back(piece);
    }
    SizeStripsAsPages(pieces);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const QImage piece = pieces[i].image.isNull() ? WhiteStrip(pieces[i].strip) : pieces[i].image;
        if (i == 0)
            ImageEnVect->SetImage(piece);
        else
            ImageEnVect->PasteImage(piece, 0, ImageEnVect->ImageHeight());
    }
}

platform::ImageView& TFrmViewTech::PageViewFor(const TCutRecord& cut, bool automatic) {
    const QString url = context_.PageImageUrl(automatic ? cut.PageNo : cut.ImageNo);
    const int slot = FindSlot(PageSlots, cut.PageNo);
    // The extra slot has no page view and is never marked loaded, so the rule never falls back to a slot
    // holding another page: a page beyond the page views passes through a view of its own, every time.
    platform::ImageView* view =
        slot < PageSlots.size() && slot < PageViews.size() ? PageViews[slot] : nullptr;
    if (!view) {
        if (!SparePageView) {
            SparePageView = new platform::ImageView(WorkPageControl);
            SparePageView->setObjectName(QStringLiteral("SparePageView"));
            SparePageView->SetHttpClient(&context_.Http());
            SparePageView->hide();
        }
        Fetch(*SparePageView, url);
        return *SparePageView;
    }
    if (!automatic || !PageSlots[slot].Loaded) Fetch(*view, url);
    PageSlots[slot] = TImageSlot{cut.PageNo, true};
    return *view;
}

void TFrmViewTech::FillTurns(const QString& turnInfo) {
    const QList<TTurnEntry> turns = ReadTurnEntries(turnInfo);
    ComboBoxTurn->clear();
    for (qsizetype k = 0; k < turns.size(); ++k)
        ComboBoxTurn->addItem(QString::number(k + 1));
    ComboBoxTurn->setEnabled(true);
    // A turn without exactly three pieces has no marks.
    TurnMarks = QStringList(turns.size());
    for (qsizetype k = 0; k < turns.size(); ++k)
        if (turns[k].Complete) TurnMarks[k] = turns[k].Tag;
}

void TFrmViewTech::DrawTurn(int index) {
    views::DrawTurnMarks(*ImageEnVect, TurnMarks.value(index));
}

void TFrmViewTech::ComboBoxTurnClick() {
    const int index = ComboBoxTurn->currentIndex();
    if (index < 0) return;
    try {
        if (index < TurnMarks.size())
            DrawTurn(index);
        else
            ImageEnVect->RemoveAllObjects();
    } catch (const std::exception& e) {
        app::ReportError(QString::fromUtf8(e.what()));
    }
}
