// The picture side of the image view: selections, crops, growing pastes, flatten, rotate, zoom and scroll.
#include "tests/platform/ui/ImageViewTestSupport.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace platform;
using namespace tallyra::test;

namespace {

// Every pixel tells where it came from: red = x, green = y (both mod 256).
QImage Coordinates(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor(x % 256, y % 256, 77));
    return image;
}

QList<int> Kinds(const QSignalSpy& spy) {
    QList<int> kinds;
    for (const QList<QVariant>& call : spy)
        kinds.append(call.at(0).toInt());
    return kinds;
}

TEST(ImageViewPicture, StackedCutsGrowDownAndRightWithWhiteFill) {
    ImageView page, picture;
    const QList<QPair<QSize, QColor>> cuts{
        {{800, 200}, Qt::red}, {{600, 300}, Qt::green}, {{900, 100}, Qt::blue}};
    for (int i = 0; i < cuts.size(); ++i) {
        page.SetImage(Solid(cuts[i].first.width(), cuts[i].first.height(), cuts[i].second));
        page.SelectAll();
        if (i == 0)
            page.CopySelectionTo(picture);
        else
            ASSERT_TRUE(picture.PasteSelectionFrom(page, 0, picture.ImageHeight()));
        page.ClearSelection();
    }
    const QImage& image = picture.Image();
    EXPECT_EQ(image.size(), QSize(900, 600));
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(799, 199), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(800, 0), QColor(Qt::white)); // strip right of the first cut
    EXPECT_EQ(image.pixelColor(899, 199), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 200), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(600, 300), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(0, 500), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(899, 599), QColor(Qt::blue));
}

TEST(ImageViewPicture, SelectionIsClippedAndCopiedExactly) {
    ImageView source, target;
    source.SetImage(Coordinates(100, 50));

    source.Select(120, 40, 30, 10); // corners in either order, right part outside the image
    EXPECT_EQ(source.Selection(), QRect(30, 10, 70, 30));
    source.CopySelectionTo(target);
    ASSERT_EQ(target.Image().size(), QSize(70, 30));
    EXPECT_EQ(target.Image().pixelColor(0, 0), QColor(30, 10, 77));
    EXPECT_EQ(target.Image().pixelColor(69, 29), QColor(99, 39, 77));

    source.Select(0, 0, 100, 50);
    EXPECT_EQ(source.SelectedImage(), source.Image());

    source.Select(200, 200, 300, 300); // nothing of the image: an empty piece
    EXPECT_TRUE(source.SelectedImage().isNull());
    EXPECT_TRUE(target.PasteSelectionFrom(source, 0, target.ImageHeight()));
    EXPECT_EQ(target.Image().size(), QSize(70, 30)); // an empty piece does not grow the picture

    source.ClearSelection();
    EXPECT_FALSE(source.HasSelection());
    EXPECT_EQ(source.SelectedImage().size(), QSize(100, 50)); // no selection: the whole picture
}

TEST(ImageViewPicture, PasteIntoEmptyPictureAndAtNegativeOrAbsurdPositions) {
    ImageView view;
    ASSERT_TRUE(view.PasteImage(Solid(10, 10, Qt::black), 5, 3));
    EXPECT_EQ(view.Image().size(), QSize(15, 13));
    EXPECT_EQ(view.Image().pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(view.Image().pixelColor(5, 3), QColor(Qt::black));

    // Only the part inside the picture is placed; nothing grows leftwards or upwards.
    ASSERT_TRUE(view.PasteImage(Coordinates(10, 10), -4, -2));
    EXPECT_EQ(view.Image().size(), QSize(15, 13));
    EXPECT_EQ(view.Image().pixelColor(0, 0), QColor(4, 2, 77));

    const QImage before = view.Image();
    EXPECT_FALSE(view.PasteImage(Solid(10, 10, Qt::black), INT_MAX - 5, 0));
    EXPECT_FALSE(view.PasteImage(Solid(10, 10, Qt::black), 0, 5'000'000));
    EXPECT_EQ(view.Image(), before);
}

// A turn is the view's: the image and every coordinate stay, and the screen shows exactly what an unturned
// view of the turned picture with the turned objects would show (texts keep their letters upright).
TEST(ImageViewPicture, TurnShowsPictureAndObjectsTurnedAndKeepsTheirCoordinates) {
    const struct {
        const char* name;
        ZoomFilter filter;
        double zoom;
    } cases[] = {{"exact", ZoomFilter::FastLinear, 100},
                 {"enlarged, smooth", ZoomFilter::FastLinear, 300},
                 {"reduced, smooth", ZoomFilter::FastLinear, 30},
                 {"enlarged, unsmoothed", ZoomFilter::None, 250}};
    const QImage picture = Coordinates(160, 120);
    const QRect box(10, 20, 30, 15);
    const QRect turnedBox(160 - 10 - 30, 120 - 20 - 15, 30, 15);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto turned = ShownView(400, 300);
        auto expected = ShownView(400, 300);
        for (ImageView* v : {turned.get(), expected.get()}) {
            v->SetZoomFilter(c.filter);
            v->SetZoom(c.zoom);
        }
        turned->SetImage(picture);
        const int handle = turned->AddBox(box);
        turned->EditObject(handle, [](VectorObject& o) { o.penColor = Qt::red; });
        turned->Rotate180();
        EXPECT_TRUE(turned->Turned());
        expected->SetImage(picture.mirrored(true, true));
        const int other = expected->AddBox(turnedBox);
        expected->EditObject(other, [](VectorObject& o) { o.penColor = Qt::red; });
        turned->SetViewXY(0, 0);
        expected->SetViewXY(0, 0);

        EXPECT_EQ(Screen(*turned), Screen(*expected));
        EXPECT_EQ(turned->Image(), picture);
        EXPECT_EQ(turned->Object(handle)->rect, box);
        const QPointF corner = turned->ImageToView(QPointF(0, 0));
        EXPECT_EQ(turned->ViewToImage(corner), QPointF(0, 0));
        EXPECT_EQ(corner, expected->ImageToView(QPointF(160, 120)));
    }

    ImageView view;
    view.SetImage(picture);
    view.Rotate180();
    view.Rotate180();
    EXPECT_FALSE(view.Turned());
    EXPECT_EQ(view.Image(), picture);
}

TEST(ImageViewPicture, TurnedTextKeepsItsLettersUpright) {
    auto turned = ShownView(400, 300);
    auto expected = ShownView(400, 300);
    turned->SetImage(Solid(200, 150, Qt::white));
    expected->SetImage(Solid(200, 150, Qt::white));
    for (auto* v : {turned.get(), expected.get()}) {
        v->NewObjectDefaults().fontHeight = 30;
        v->NewObjectDefaults().penColor = Qt::red;
    }
    turned->AddText(QRect(20, 10, 60, 30), QStringLiteral("3"));
    turned->Rotate180();
    expected->AddText(QRect(200 - 20 - 60, 150 - 10 - 30, 60, 30), QStringLiteral("3"));
    EXPECT_EQ(Screen(*turned), Screen(*expected));
}

TEST(ImageViewPicture, FlattenPaintsVisibleObjectsAndKeepsThem) {
    ImageView view;
    view.SetImage(Solid(60, 60, Qt::white));
    const int box = view.AddBox(QRect(10, 10, 20, 20));
    view.EditObject(box, [](VectorObject& o) { o.penColor = Qt::red; });
    const int hidden = view.AddBox(QRect(40, 40, 10, 10));
    view.EditObject(hidden, [](VectorObject& o) {
        o.penColor = Qt::blue;
        o.style = StyleSelectable; // not visible
    });

    view.FlattenObjects();
    const QImage& image = view.Image();
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::red)); // outline inside the box's pixels
    EXPECT_EQ(image.pixelColor(29, 29), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(20, 10), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(30, 30), QColor(Qt::white)); // second corner is first + size - 1
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::white)); // hollow
    EXPECT_EQ(image.pixelColor(40, 40), QColor(Qt::white)); // invisible objects are not painted
    EXPECT_EQ(view.ObjectCount(), 2);
}

// The frame-label look: a translucent white box with a blue label. With box highlight only the box is
// translucent; without it the label fades too.
TEST(ImageViewPicture, BoxHighlightKeepsTheTextOpaqueOverATranslucentBox) {
    const auto flattened = [](bool highlight) {
        ImageView view;
        view.SetImage(Solid(300, 120, Qt::black));
        VectorObject label;
        label.kind = ObjectKind::Text;
        label.rect = QRect(0, 0, 300, 120);
        label.text = QStringLiteral("MMMM");
        label.fontHeight = 60;
        label.penColor = Qt::blue;
        label.penStyle = PenStyle::None;
        label.brushStyle = BrushStyle::Solid;
        label.brushColor = Qt::white;
        label.transparency = 128;
        label.boxHighlight = highlight;
        label.alignment = TextAlign::Center;
        view.AddObject(label);
        view.FlattenObjects();
        return view.Image();
    };
    const auto hasPureBlue = [](const QImage& image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (Near(image.pixelColor(x, y), QColor(0, 0, 255), 3)) return true;
        return false;
    };
    const QImage highlighted = flattened(true);
    EXPECT_TRUE(Near(highlighted.pixelColor(5, 115), QColor(128, 128, 128), 3)); // half-white wash
    EXPECT_TRUE(hasPureBlue(highlighted));
    const QImage faded = flattened(false);
    EXPECT_TRUE(Near(faded.pixelColor(5, 115), QColor(128, 128, 128), 3));
    EXPECT_FALSE(hasPureBlue(faded));
}

// Texts live in image pixels: at twice the zoom the same text covers twice the screen extent.
TEST(ImageViewPicture, TextsScaleWithTheZoom) {
    const auto inkBounds = [](double zoom) {
        auto view = ShownView(600, 400);
        view->SetImage(Solid(300, 200, Qt::white));
        const int h = view->AddText(QRect(20, 20, 200, 60), QStringLiteral("HHHH"));
        view->EditObject(h, [](VectorObject& o) {
            o.penColor = Qt::red;
            o.penStyle = PenStyle::None;
            o.fontHeight = 40;
        });
        view->SetZoom(zoom);
        const QImage screen = Screen(*view);
        QRect ink;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                if (Near(screen.pixelColor(x, y), Qt::red, 60)) ink |= QRect(x, y, 1, 1);
        return ink;
    };
    const QRect normal = inkBounds(100);
    const QRect doubled = inkBounds(200);
    ASSERT_FALSE(normal.isEmpty());
    EXPECT_NEAR(doubled.width(), 2 * normal.width(), 4);
    EXPECT_NEAR(doubled.height(), 2 * normal.height(), 4);
    EXPECT_GT(normal.height(), 20); // a 40-pixel font has capitals well over 20 pixels high
}

TEST(ImageViewPicture, ZoomIsReportedOnlyWhenItReallyChanges) {
    auto view = ShownView(400, 300);
    view->SetImage(Solid(800, 600, Qt::white));
    QSignalSpy changes(view.get(), &ImageView::OnViewChange);

    view->SetZoom(50);
    view->SetZoom(50);
    view->SetZoom(0);
    view->SetZoom(-20);
    EXPECT_EQ(view->Zoom(), 50);
    EXPECT_EQ(Kinds(changes), QList<int>{kViewChangeZoom});

    changes.clear();
    view->Fit(); // 800 x 600 in 400 x 300 is 50 % already
    EXPECT_TRUE(changes.isEmpty());
    view->SetZoom(200); // moves the scroll bars too, but reports the zoom alone
    EXPECT_EQ(Kinds(changes), QList<int>{kViewChangeZoom});

    changes.clear();
    view->SetViewXY(100, 100);
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(Kinds(changes).count(kViewChangeZoom), 0);

    changes.clear();
    view->ClearImage();
    view->Fit();
    view->FitToWidth();
    view->FitToHeight();
    EXPECT_EQ(Kinds(changes).count(kViewChangeZoom), 0); // empty picture: no change
    EXPECT_EQ(view->Zoom(), 200);
}

TEST(ImageViewPicture, FitsUseTheViewAndScrollPositionsAreClamped) {
    auto view = ShownView(400, 300);
    view->SetImage(Solid(1000, 3000, Qt::white));
    view->Fit();
    EXPECT_DOUBLE_EQ(view->Zoom(), 10);
    view->FitToHeight();
    EXPECT_DOUBLE_EQ(view->Zoom(), 10);
    view->FitToWidth();
    EXPECT_DOUBLE_EQ(view->Zoom(), 40); // scroll bars off: the whole width

    view->SetZoom(100);
    view->SetViewXY(5000, 5000);
    EXPECT_EQ(view->ViewX(), 600);
    EXPECT_EQ(view->ViewY(), 2700);
    view->SetViewXY(-50, -50);
    EXPECT_EQ(view->ViewX(), 0);
    EXPECT_EQ(view->ViewY(), 0);
    view->SetViewY(1000);
    EXPECT_EQ(view->ViewToImage(QPointF(0, 0)), QPointF(0, 1000));
}

TEST(ImageViewPicture, ExtremeZoomsAreBoundedAndStillScroll) {
    auto view = ShownView(400, 300);
    view->SetImage(Solid(1000, 1000, Qt::white));
    view->SetZoom(1e12);
    EXPECT_EQ(view->Zoom(), geometry::kMaxZoom);
    view->SetViewXY(INT_MAX, INT_MAX);
    EXPECT_EQ(view->ViewX(), 999); // the last column shows at the left edge
    EXPECT_EQ(view->ViewY(), 999);
    EXPECT_FALSE(Screen(*view).isNull());
    view->SetZoom(1e-12);
    EXPECT_EQ(view->Zoom(), geometry::kMinZoom);
    EXPECT_EQ(view->ViewX(), 0);
    EXPECT_FALSE(Screen(*view).isNull());
}

TEST(ImageViewPicture, ClearEmptiesAndBlankKeepsTheSize) {
    ImageView view;
    view.SetBackground(QColor(235, 242, 255));
    view.SetImage(Coordinates(30, 20));
    view.Select(0, 0, 30, 20);
    view.BlankImage();
    EXPECT_EQ(view.Image().size(), QSize(30, 20));
    EXPECT_EQ(view.Image().pixelColor(17, 9), QColor(235, 242, 255));
    view.ClearImage();
    EXPECT_TRUE(view.Image().isNull());
    EXPECT_TRUE(view.Selection().isEmpty());
}

TEST(ImageViewPicture, PaintsTheVisiblePartAtTheZoomWithObjectsInImagePixels) {
    auto view = ShownView(400, 300);
    view->SetBackground(QColor(135, 206, 235));
    view->SetZoomFilter(ZoomFilter::None);
    QImage image = Solid(100, 100, Qt::white);
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x)
            image.setPixelColor(x, y, Qt::red);
    view->SetImage(image);
    const int line = view->AddLine(QRect(0, 50, 100, 1));
    view->EditObject(line, [](VectorObject& o) { o.penColor = Qt::blue; });
    view->SetZoom(200); // 200 x 200 on screen, centred: image (0, 0) at view (100, 50)

    QImage screen = Screen(*view);
    EXPECT_EQ(view->ImageToView(QPointF(0, 0)), QPointF(100, 50));
    EXPECT_EQ(screen.pixelColor(50, 50), QColor(135, 206, 235)); // around the picture: the background
    EXPECT_EQ(screen.pixelColor(100 + 30, 50 + 30), QColor(Qt::red));
    EXPECT_EQ(screen.pixelColor(100 + 50, 50 + 30), QColor(Qt::white));
    EXPECT_EQ(screen.pixelColor(100 + 120, 50 + 100),
              QColor(Qt::blue)); // image row 50 is screen rows 150, 151
    EXPECT_EQ(screen.pixelColor(100 + 120, 50 + 101), QColor(Qt::blue));
    EXPECT_EQ(screen.pixelColor(100 + 120, 50 + 103), QColor(Qt::white));

    // Zoomed far in and scrolled, the same image pixels are found where the transform puts them.
    view->SetZoom(1000);
    view->SetViewXY(10, 10);
    screen = Screen(*view);
    EXPECT_EQ(screen.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(screen.pixelColor(105, 5), QColor(Qt::white));
}

// Smooth zooming: from half size up, at any zoom and scroll position the view shows what Qt's own smooth
// drawing of the picture shows (bilinear, pixel centres on pixel centres), to within the rounding of Qt's
// fixed point.
TEST(ImageViewPicture, SmoothZoomShowsWhatSmoothDrawingShows) {
    QImage picture(301, 203, QImage::Format_RGB888);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixelColor(
                x, y, QColor((x * 7 + y * 3) & 0xff, (x * x / 13 + y) & 0xff, ((x ^ y) * 5) & 0xff));
    struct Case {
        double zoom;
        QPoint scroll;
    };
    for (const Case& c : {Case{50, {0, 0}}, Case{71, {0, 0}}, Case{250, {37, 61}}, Case{333, {101, 7}}}) {
        auto view = ShownView(400, 300, true);
        view->SetImage(picture);
        view->SetZoom(c.zoom);
        view->horizontalScrollBar()->setValue(c.scroll.x());
        view->verticalScrollBar()->setValue(c.scroll.y());
        const QImage screen = Screen(*view);

        QImage expected(screen.size(), QImage::Format_RGB32);
        expected.fill(Qt::white);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(
                QRectF(view->ImageToView(QPointF(0, 0)), QSizeF(picture.size()) * (c.zoom / 100.0)), picture);
        }
        // Compare inside the picture, away from its edges (where partly covered pixels may differ).
        const QRectF shown(view->ImageToView(QPointF(0, 0)), QSizeF(picture.size()) * (c.zoom / 100.0));
        const QRect inner = shown.toAlignedRect().adjusted(2, 2, -2, -2) & screen.rect();
        ASSERT_FALSE(inner.isEmpty());
        int worst = 0;
        for (int y = inner.top(); y <= inner.bottom(); ++y)
            for (int x = inner.left(); x <= inner.right(); ++x) {
                const QColor a = screen.pixelColor(x, y), b = expected.pixelColor(x, y);
                worst = std::max({worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                                  std::abs(a.blue() - b.blue())});
            }
        EXPECT_LE(worst, 4) << "zoom " << c.zoom;
    }
}

// A scanned page fitted into the view is shown well below half size: its thin strokes and frame lines
// must stay visible wherever they lie, not only where a sample happens to fall on them.
TEST(ImageViewPicture, ThinLinesStayVisibleWellBelowHalfSize) {
    for (const int zoom : {34, 23, 9}) {
        for (int row = 400; row < 408; ++row) {
            QImage page = Solid(1200, 1700, Qt::white);
            for (int y = row; y < row + 2; ++y)
                for (int x = 0; x < page.width(); ++x)
                    page.setPixelColor(x, y, Qt::blue);
            auto view = ShownView(500, 400);
            view->SetImage(page);
            view->SetZoom(zoom);
            const QImage screen = Screen(*view);
            const int x = qRound(view->ImageToView(QPointF(600, 0)).x());
            const double lineY = view->ImageToView(QPointF(0, row + 1)).y();
            int darkest = 255;
            for (int y = int(lineY) - 2; y <= int(lineY) + 2; ++y)
                darkest = std::min(darkest, screen.pixelColor(x, y).red());
            EXPECT_LT(darkest, 255 - 255 * zoom / 100 / 2) << "zoom " << zoom << ", line at row " << row;
            // Away from the line the page stays white.
            EXPECT_EQ(screen.pixelColor(x, qRound(view->ImageToView(QPointF(0, 1000)).y())),
                      QColor(Qt::white));
        }
    }
}

// Views showing the same picture at different zooms (the paper and its thumbnail) each show it as a view
// of their own would.
TEST(ImageViewPicture, ASharedPictureShowsAsItsOwnCopyWould) {
    QImage picture = Solid(1200, 1600, Qt::white);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((x / 4 + y / 4) % 2) picture.setPixelColor(x, y, Qt::black);
    auto thumbnail = ShownView(100, 150);
    thumbnail->SetImage(picture);
    thumbnail->SetZoom(6);
    Screen(*thumbnail); // the thumbnail paints first
    auto shared = ShownView(400, 300);
    shared->SetImage(picture);
    shared->SetZoom(34);
    auto own = ShownView(400, 300);
    own->SetImage(picture.copy());
    own->SetZoom(34);
    EXPECT_TRUE(Screen(*shared) == Screen(*own));
}

} // namespace
