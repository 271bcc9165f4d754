// Vector objects of the image view: handles, order, attributes and their defaults, hit test.
#include "tests/platform/ui/ImageViewTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace tallyra::test;

namespace {

TEST(ImageViewObjects, HandlesAreStableAndNotListPositions) {
    ImageView view;
    const int a = view.AddText(QRect(0, 0, 10, 10), QStringLiteral("a"));
    const int b = view.AddLine(QRect(0, 0, 10, 1));
    const int c = view.AddEllipse(QRect(5, 5, 10, 10));
    EXPECT_NE(a, 0);
    EXPECT_EQ(view.ObjectCount(), 3);
    EXPECT_EQ(view.ObjectHandle(0), a);
    EXPECT_EQ(view.ObjectHandle(2), c);

    EXPECT_TRUE(view.RemoveObject(a));
    EXPECT_FALSE(view.RemoveObject(a));
    EXPECT_EQ(view.Object(a), nullptr);
    // The other handles still name the same objects though their positions moved.
    EXPECT_EQ(view.ObjectHandle(0), b);
    EXPECT_EQ(view.Object(b)->kind, ObjectKind::Line);
    EXPECT_EQ(view.Object(c)->kind, ObjectKind::Ellipse);
    EXPECT_EQ(view.ObjectHandle(2), -1);
    EXPECT_EQ(view.ObjectHandle(-1), -1);

    view.RemoveAllObjects();
    EXPECT_EQ(view.ObjectCount(), 0);
    const int d = view.AddBox(QRect(0, 0, 1, 1));
    EXPECT_NE(d, a);
    EXPECT_NE(d, b);
    EXPECT_NE(d, c); // handles are never reused
}

TEST(ImageViewObjects, NewObjectsStartFromTheDefaults) {
    ImageView view;
    const VectorObject& o = *view.Object(view.AddText(QRect(3, 4, 50, 20), QStringLiteral("t")));
    EXPECT_EQ(o.penColor, QColor(Qt::white));
    EXPECT_EQ(o.brushColor, QColor(Qt::white));
    EXPECT_EQ(o.brushStyle, BrushStyle::None);
    EXPECT_EQ(o.penStyle, PenStyle::Solid);
    EXPECT_EQ(o.fontName, QStringLiteral("Arial"));
    EXPECT_EQ(o.alignment, TextAlign::Left);
    EXPECT_TRUE(o.editable);
    EXPECT_EQ(o.transparency, 255);
    EXPECT_FALSE(o.boxHighlight);
    EXPECT_TRUE(o.IsVisible());
    // Second corner = first + size - 1.
    EXPECT_EQ(o.rect.bottomRight(), QPoint(3 + 50 - 1, 4 + 20 - 1));

    // The view's defaults for new objects can be changed (mouse-made objects use them too).
    view.NewObjectDefaults().fontName = QStringLiteral("宋体");
    EXPECT_EQ(view.Object(view.AddBox(QRect(0, 0, 5, 5)))->fontName, QStringLiteral("宋体"));
}

TEST(ImageViewObjects, EveryAttributeCanBeChanged) {
    ImageView view;
    const int h = view.AddText(QRect(0, 0, 10, 10), QString());
    VectorObject changed;
    changed.kind = ObjectKind::TextBox;
    changed.rect = QRect(7, 8, -3, 4);
    changed.text = QStringLiteral("批注");
    changed.penColor = Qt::red;
    changed.penStyle = PenStyle::None;
    changed.penWidth = 3;
    changed.brushColor = Qt::green;
    changed.brushStyle = BrushStyle::Solid;
    changed.transparency = 128;
    changed.boxHighlight = true;
    changed.fontName = QStringLiteral("宋体");
    changed.fontHeight = 60;
    changed.fontBold = true;
    changed.alignment = TextAlign::Center;
    changed.editable = false;
    changed.style = StyleVisible | StyleMovable;
    changed.name = QStringLiteral("frame1");
    ASSERT_TRUE(view.SetObject(h, changed));
    const VectorObject& o = *view.Object(h);
    EXPECT_EQ(o.kind, changed.kind);
    EXPECT_EQ(o.rect, changed.rect);
    EXPECT_EQ(o.text, changed.text);
    EXPECT_EQ(o.penStyle, PenStyle::None);
    EXPECT_EQ(o.penWidth, 3);
    EXPECT_EQ(o.brushColor, QColor(Qt::green));
    EXPECT_EQ(o.transparency, 128);
    EXPECT_TRUE(o.boxHighlight && o.fontBold);
    EXPECT_EQ(o.fontHeight, 60);
    EXPECT_EQ(o.alignment, TextAlign::Center);
    EXPECT_FALSE(o.editable || o.IsSelectable());
    EXPECT_EQ(o.name, QStringLiteral("frame1"));
    EXPECT_FALSE(view.SetObject(12345, changed));
    EXPECT_FALSE(view.EditObject(12345, [](VectorObject&) {}));
}

// Hit test on a 400 x 300 view showing a 400 x 300 picture at 100 %, so view and image pixels coincide
// (then zoomed, to see that distances are screen pixels).
class HitTest : public ::testing::Test {
protected:
    void SetUp() override {
        view = ShownView(400, 300);
        view->SetImage(Solid(2000, 2000, Qt::white));
        text = view->AddText(QRect(100, 100, 60, 60), QStringLiteral("3"));
        line = view->AddLine(QRect(10, 250, 200, 1)); // y = 250, x 10 .. 209
        box = view->AddBox(QRect(250, 50, 100, 100)); // hollow
    }
    std::unique_ptr<ImageView> view;
    int text = -1, line = -1, box = -1;
};

TEST_F(HitTest, FindsTheNearestVisibleObjectWithItsDistance) {
    struct Case {
        QPoint at;
        int* expected;
        double minDistance, maxDistance;
    };
    const Case cases[] = {
        {{130, 130}, &text, 0, 0},    // inside a text: on it
        {{100, 100}, &text, 0, 1.99}, // its corner pixel
        {{100, 250}, &line, 0, 1.99}, // on the line
        {{100, 254}, &line, 3, 4},    // four pixels below it
        {{300, 100}, &box, 49, 50},   // middle of a hollow box is not on it
        {{251, 100}, &box, 0, 1.99},  // its left edge
        {{300, 290}, &line, 90, 100}, // far from everything: still the nearest (no limit)
    };
    for (const Case& c : cases) {
        const HitResult hit = view->HitTest(c.at);
        EXPECT_EQ(hit.handle, *c.expected) << c.at.x() << "," << c.at.y();
        EXPECT_GE(hit.distance, c.minDistance) << c.at.x() << "," << c.at.y();
        EXPECT_LE(hit.distance, c.maxDistance) << c.at.x() << "," << c.at.y();
    }
}

TEST_F(HitTest, SkipsInvisibleObjectsAndObjectsOutOfView) {
    view->EditObject(text, [](VectorObject& o) { o.style = StyleSelectable | StyleMovable; });
    EXPECT_NE(view->HitTest(QPoint(130, 130)).handle, text);

    view->SetViewXY(1000, 1000); // everything scrolled away
    EXPECT_EQ(view->HitTest(QPoint(10, 10)).handle, -1);
    const int far = view->AddEllipse(QRect(1300, 1300, 10, 10));
    EXPECT_EQ(view->HitTest(QPoint(10, 10)).handle, far);
}

TEST_F(HitTest, DistancesAreScreenPixelsAtAnyZoom) {
    view->SetZoom(400);
    view->SetViewXY(0, 200); // image (100, 250) shows at view (400, 200): the line is 4 screen pixels thick
    const QPointF onLine = view->ImageToView(QPointF(100.5, 250.5));
    EXPECT_LT(view->HitTest(onLine.toPoint()).distance, 2);
    // One image pixel below the line's pixel is 4 screen pixels away, minus half its 4-pixel stroke.
    const HitResult below = view->HitTest((onLine + QPointF(0, 6)).toPoint());
    EXPECT_EQ(below.handle, line);
    EXPECT_GE(below.distance, 2);
    EXPECT_LE(below.distance, 5);
}

} // namespace
