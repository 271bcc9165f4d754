// The image view driven with real mouse events: tools making objects, the order of the events, the wheel,
// picking and editing objects.
#include "tests/platform/ui/ImageViewTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace platform;
using namespace tallyra::test;

namespace {

// A 100 x 100 picture at 200 % in a 400 x 300 view: image (x, y) shows at view (100 + 2x, 50 + 2y).
class Mouse : public ::testing::Test {
protected:
    void SetUp() override {
        view = ShownView(400, 300);
        view->SetImage(Solid(100, 100, Qt::white));
        view->SetZoom(200);
        ASSERT_EQ(view->ImageToView(QPointF(0, 0)), QPointF(100, 50));
    }
    static QPoint At(int x, int y) { return QPoint(100 + 2 * x + 1, 50 + 2 * y + 1); }
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mousePress(view->viewport(), button, {}, from);
        QTest::mouseMove(view->viewport(), (from + to) / 2);
        QTest::mouseMove(view->viewport(), to);
        QTest::mouseRelease(view->viewport(), button, {}, to);
    }
    void Wheel(QPoint at, int angle) {
        QWheelEvent event(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &event);
    }
    std::unique_ptr<ImageView> view;
};

TEST_F(Mouse, ToolsMakeObjectsInImagePixels) {
    QSignalSpy made(view.get(), &ImageView::OnNewObject);
    view->SetMode(InteractionMode::PutBox);
    Drag(At(10, 10), At(30, 20));
    ASSERT_EQ(made.size(), 1);
    const VectorObject* box = view->Object(made.at(0).at(0).toInt());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->kind, ObjectKind::Box);
    EXPECT_EQ(box->rect, QRect(QPoint(10, 10), QPoint(30, 20)));
    EXPECT_EQ(view->Mode(), InteractionMode::PutBox); // the tool stays armed

    view->SetMode(InteractionMode::PutEllipse);
    Drag(At(30, 40), At(10, 20)); // drawn backwards: the same pixels
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(view->Object(made.at(1).at(0).toInt())->rect, QRect(QPoint(10, 20), QPoint(30, 40)));
    EXPECT_EQ(view->Object(made.at(1).at(0).toInt())->kind, ObjectKind::Ellipse);

    view->SetMode(InteractionMode::PutLine);
    Drag(At(30, 10), At(10, 30)); // right to left: kept left to right, rising height
    ASSERT_EQ(made.size(), 3);
    const VectorObject* line = view->Object(made.at(2).at(0).toInt());
    EXPECT_EQ(line->rect.topLeft(), QPoint(10, 30));
    EXPECT_EQ(line->rect.bottomRight(), QPoint(30, 10));

    // A click is no line, box or ellipse; a right-button drag makes nothing.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(50, 50));
    Drag(At(10, 10), At(40, 40), Qt::RightButton);
    EXPECT_EQ(made.size(), 3);
    EXPECT_EQ(view->ObjectCount(), 3);
}

TEST_F(Mouse, TextToolPutsATextAtTheClickBetweenPressAndReleaseEvents) {
    QStringList events;
    QObject::connect(view.get(), &ImageView::OnMouseDown,
                     [&](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint viewPos, QPoint imagePos) {
                         events << QStringLiteral("down %1 %2,%3 %4,%5")
                                       .arg(b)
                                       .arg(viewPos.x())
                                       .arg(viewPos.y())
                                       .arg(imagePos.x())
                                       .arg(imagePos.y());
                     });
    QObject::connect(view.get(), &ImageView::OnNewObject, [&](int) { events << QStringLiteral("new"); });
    QObject::connect(view.get(), &ImageView::OnMouseUp,
                     [&](Qt::MouseButton b, Qt::KeyboardModifiers, QPoint, QPoint imagePos) {
                         events << QStringLiteral("up %1 %2,%3").arg(b).arg(imagePos.x()).arg(imagePos.y());
                     });
    view->SetMode(InteractionMode::PutText);
    view->NewObjectDefaults().penColor = Qt::red;
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(40, 25));
    EXPECT_EQ(events, (QStringList{QStringLiteral("down 1 181,101 40,25"), QStringLiteral("new"),
                                   QStringLiteral("up 1 40,25")}));
    ASSERT_EQ(view->ObjectCount(), 1);
    const VectorObject* text = view->Object(view->ObjectHandle(0));
    EXPECT_EQ(text->kind, ObjectKind::Text);
    EXPECT_EQ(text->rect.topLeft(), QPoint(40, 25));
    EXPECT_EQ(text->penColor, QColor(Qt::red));
}

// The marking workstation's rule: a press on a mark switches to object selection in the press handler, so
// this same press puts no text; the release handler arms the text tool again.
TEST_F(Mouse, ModeChangedInThePressHandlerGovernsThatPress) {
    const int mark = view->AddText(QRect(20, 20, 20, 20), QStringLiteral("3"));
    view->EditObject(mark, [](VectorObject& o) { o.style = StyleVisible | StyleMovable; });
    QObject::connect(view.get(), &ImageView::OnMouseDown,
                     [&](Qt::MouseButton, Qt::KeyboardModifiers, QPoint viewPos, QPoint) {
                         const HitResult hit = view->HitTest(viewPos);
                         if (hit.handle >= 0 && hit.distance < 2)
                             view->SetMode(InteractionMode::SelectObjects);
                     });
    QObject::connect(view.get(), &ImageView::OnMouseUp,
                     [&](Qt::MouseButton, Qt::KeyboardModifiers, QPoint, QPoint) {
                         if (view->Mode() == InteractionMode::SelectObjects)
                             view->SetMode(InteractionMode::PutText);
                     });
    QSignalSpy made(view.get(), &ImageView::OnNewObject);
    view->SetMode(InteractionMode::PutText);

    Drag(At(25, 25), At(45, 45)); // on the mark: neither a new text nor a moved mark (it is not selectable)
    EXPECT_EQ(made.size(), 0);
    EXPECT_EQ(view->ObjectCount(), 1);
    EXPECT_EQ(view->Object(mark)->rect, QRect(20, 20, 20, 20));
    EXPECT_EQ(view->Mode(), InteractionMode::PutText);

    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, At(70, 70)); // off the mark: a text
    EXPECT_EQ(made.size(), 1);
}

TEST_F(Mouse, PickedObjectsMoveAndEditableTextsAreEditedInPlace) {
    const int note = view->AddText(QRect(10, 10, 30, 10), QStringLiteral("old"));
    view->SetMode(InteractionMode::SelectObjects);
    Drag(At(15, 15), At(25, 35));
    EXPECT_EQ(view->SelectedObject(), note);
    EXPECT_EQ(view->Object(note)->rect, QRect(20, 30, 30, 10));

    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, At(25, 35));
    auto* editor = view->viewport()->findChild<QLineEdit*>(QStringLiteral("ImageViewTextEditor"));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("new"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(view->Object(note)->text, QStringLiteral("new"));

    view->SetMode(InteractionMode::PutBox); // another mode ends the pick
    EXPECT_EQ(view->SelectedObject(), -1);
}

// Turned, image pixel (x, y) shows at view (100 + 2 (99 - x), 50 + 2 (99 - y)) and the two after it.
TEST_F(Mouse, TurnedViewPutsObjectsOnTheImagePixelsUnderThePointer) {
    const auto turnedAt = [](int x, int y) { return QPoint(100 + 2 * (99 - x) + 1, 50 + 2 * (99 - y) + 1); };
    view->Rotate180();
    QSignalSpy downs(view.get(), &ImageView::OnMouseDown);
    QSignalSpy made(view.get(), &ImageView::OnNewObject);
    view->SetMode(InteractionMode::PutBox);
    Drag(turnedAt(10, 10), turnedAt(30, 20));
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(view->Object(made.at(0).at(0).toInt())->rect, QRect(QPoint(10, 10), QPoint(30, 20)));
    ASSERT_EQ(downs.size(), 1);
    EXPECT_EQ(downs.at(0).at(3).toPoint(), QPoint(10, 10));

    view->SetMode(InteractionMode::PutText);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, turnedAt(70, 80));
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(view->Object(made.at(1).at(0).toInt())->rect.topLeft(), QPoint(70, 80));

    // The hit test measures on the turned view: the box is under its turned place, the text under its own.
    const HitResult onBox = view->HitTest(turnedAt(20, 10));
    EXPECT_EQ(onBox.handle, made.at(0).at(0).toInt());
    EXPECT_LT(onBox.distance, 2);
    EXPECT_EQ(view->HitTest(turnedAt(72, 82)).handle, made.at(1).at(0).toInt());

    // At 100 percent, centred in the view: image pixel (x, y) is view pixel (150 + 99 - x, 100 + 99 - y).
    view->SetZoom(100);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(150 + 99 - 40, 100 + 99 - 50));
    ASSERT_EQ(made.size(), 3);
    EXPECT_EQ(view->Object(made.at(2).at(0).toInt())->rect.topLeft(), QPoint(40, 50));
}

TEST_F(Mouse, TurnedViewZoomsAndTurnsAroundWhatIsInView) {
    view->SetImage(Solid(1000, 1000, Qt::white)); // larger than the view, so it scrolls
    view->SetViewXY(300, 200);
    const QPointF middle(200, 150);
    const QPointF before = view->ViewToImage(middle);
    view->Rotate180();
    // The same part of the picture stays in view, turned about the view's middle.
    EXPECT_NEAR(view->ViewToImage(middle).x(), before.x(), 1);
    EXPECT_NEAR(view->ViewToImage(middle).y(), before.y(), 1);
    EXPECT_EQ(view->ViewToImage(middle + QPointF(10, 0)).x(), view->ViewToImage(middle).x() - 5);

    view->SetWheelAction(WheelAction::Zoom);
    const QPoint pointer(150, 120);
    const QPointF under = view->ViewToImage(pointer);
    Wheel(pointer, 120);
    EXPECT_DOUBLE_EQ(view->Zoom(), 200 * 1.08);
    EXPECT_NEAR(view->ViewToImage(pointer).x(), under.x(), 0.5);
    EXPECT_NEAR(view->ViewToImage(pointer).y(), under.y(), 0.5);
}

TEST_F(Mouse, WheelZoomsByEightPercentAroundThePointerOrScrolls) {
    view->SetImage(Solid(1000, 1000, Qt::white)); // larger than the view, so it is not centred
    view->SetViewXY(300, 300);
    view->SetWheelAction(WheelAction::Zoom);
    QSignalSpy changes(view.get(), &ImageView::OnViewChange);
    const QPoint pointer(150, 120);
    const QPointF under = view->ViewToImage(pointer);
    Wheel(pointer, 120);
    EXPECT_DOUBLE_EQ(view->Zoom(), 200 * 1.08);
    EXPECT_NEAR(view->ViewToImage(pointer).x(), under.x(), 0.5);
    EXPECT_NEAR(view->ViewToImage(pointer).y(), under.y(), 0.5);
    Wheel(pointer, -240);
    EXPECT_NEAR(view->Zoom(), 200 / 1.08, 1e-9);
    EXPECT_GE(changes.size(), 2);

    view->SetImage(Solid(100, 1000, Qt::white));
    view->SetWheelAction(WheelAction::Scroll);
    const double zoom = view->Zoom();
    Wheel(pointer, -120);
    EXPECT_EQ(view->Zoom(), zoom);
    EXPECT_GT(view->ViewY(), 0);
}

} // namespace
