// The commentary viewer's display: the chosen student's answer composed from the server's images, cut
// by cut, stacked top to bottom; the marking turns in the turn box; the marks of the turn picked.
#include "views/UntViewTeach.h"

#include "app/ErrorReport.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/JpegDecode.h"
#include "server/TextRules.h"
#include "views/ViewTeachMarks.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <exception>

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

// What stands for a cut whose image could not be fetched: white of the cut's size, so the cuts below it
// and the marks keep their places. Nothing when the size is no sensible picture.
QImage BlankPiece(const TCutRecord& cut) {
    const qint64 width = std::abs(qint64(cut.CutRight) - cut.CutLeft);
    const qint64 height = std::abs(qint64(cut.CutBottom) - cut.CutTop);
    if (width < 1 || height < 1 || width * height > platform::kMaxDecodedPixels) return QImage();
    QImage blank(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB888);
    blank.fill(Qt::white);
    return blank;
}

} // namespace

void TFrmViewTech::ListViewSelectItem(QTreeWidgetItem* Item, bool) {
    if (!Item) return;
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
    for (int i = 0; i < CutList.size(); ++i)
        ComposeCut(i);
    ImageEnVect->Update();

    FillTurns(item.text(kTurnsColumn));
    if (ComboBoxTurn->count() > 0) {
        ComboBoxTurn->setCurrentIndex(ComboBoxTurn->count() - 1);
        DrawTurn(ComboBoxTurn->count() - 1);
    }
}

void TFrmViewTech::ComposeCut(int i) {
    const TCutRecord cut = CutList[i];
    const bool automatic = context_.CutMode == kAutomaticCutMode;
    platform::ImageView& page = PageViewFor(cut, automatic);
    if (automatic)
        page.Select(cut.CutLeft, cut.CutTop, cut.CutRight, cut.CutBottom);
    else
        page.SelectAll();
    const QImage piece = page.ImageHeight() > 0 ? page.SelectedImage() : BlankPiece(cut);
    page.ClearSelection();
    if (i == 0)
        ImageEnVect->SetImage(piece);
    else
        ImageEnVect->PasteImage(piece, 0, ImageEnVect->ImageHeight());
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
    const QStringList turns = SplitList(turnInfo, QStringLiteral("|"));
    ComboBoxTurn->clear();
    for (qsizetype k = 0; k < turns.size(); ++k)
        ComboBoxTurn->addItem(QString::number(k + 1));
    ComboBoxTurn->setEnabled(true);
    // A turn without exactly three pieces has no marks.
    TurnMarks = QStringList(turns.size());
    for (qsizetype k = 0; k < turns.size(); ++k) {
        const QStringList pieces = SplitList(turns[k], QStringLiteral("&"));
        if (pieces.size() == 3) TurnMarks[k] = pieces[2];
    }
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
