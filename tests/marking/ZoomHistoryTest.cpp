// Zoom of the main view and its memory in "Config.InI", the history rows of a paper, and stored marks
// strings drawn back onto the paper.
#include "platform/ui/ImageView.h"
#include "tests/marking/WorkstationTestFixture.h"

#include <QAction>
#include <QLabel>
#include <QTableWidget>

#include <stdexcept>

using platform::ImageView;
using platform::ObjectKind;
using platform::VectorObject;

namespace {

// Gives the word Describe prints for each object kind; a value outside these cases gives an empty
// string.
QString KindName(ObjectKind kind) {
    switch (kind) {
    case ObjectKind::Line:
        return QStringLiteral("line");
    case ObjectKind::Box:
        return QStringLiteral("box");
    case ObjectKind::Ellipse:
        return QStringLiteral("ellipse");
    case ObjectKind::Text:
        return QStringLiteral("text");
    case ObjectKind::TextBox:
        return QStringLiteral("textbox");
    }
    return {};
}

// "kind left,top widthxheight [text]" for every object in list order.
QStringList Describe(const ImageView& view) {
    // Each line reads, for example, "text 10,20 60x60 5" for a score text at (10, 20).
    QStringList objects;
    // Walks list positions, turns each into its handle and dereferences the object for that
    // handle.
    for (int pos = 0; pos < view.ObjectCount(); ++pos) {
        const VectorObject& o = *view.Object(view.ObjectHandle(pos));
        QString line = QStringLiteral("%1 %2,%3 %4x%5")
                           .arg(KindName(o.kind))
                           .arg(o.rect.left())
                           .arg(o.rect.top())
                           .arg(o.rect.width())
                           .arg(o.rect.height());
        // Only text objects carry their text; lines, boxes and ellipses end at their size.
        if (o.IsText()) line += QLatin1Char(' ') + o.text;
        objects.append(line);
    }
    return objects;
}

} // namespace

// A workstation with a 3000 x 3000 paper in hand whose one knowledge point covers the whole picture.
class StoredMarksTest : public WorkstationTest {
protected:
    // The window is built but not loaded from the server: the point, the picture and PaperLoaded
    // are set by hand.
    void SetUp() override {
        WorkstationTest::SetUp();
        window = std::make_unique<TFrmMainWindow>(ctx);
        // Its frame reaches to 3000, 3000, and score texts that fall in no point's frame are
        // removed (see the frame test below).
        TSubQuestion point;
        point.SubId = QStringLiteral("1");
        point.FrameRight = 3000;
        point.FrameBottom = 3000;
        point.MaxScore = 10;
        ctx.SubQuestions = {point};
        QImage paper(3000, 3000, QImage::Format_RGB888);
        paper.fill(Qt::white);
        view().SetImage(paper);
        window->PaperLoaded = true;
        // Shown and exposed before any test runs, because the fit and the text sizes depend on the
        // view's real size.
        window->show(); // the fits need the view's real size
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    ImageView& view() { return *window->ViewImageEnVect; }
};

// Records are split on "!" and fields on ";": type 0 is a score text (x;y;value), 2 a text
// (x;y;text), 1 a line, 3 a box, 4 an ellipse (x;y;w;h); the total sums the score texts, for
// example 2.5 + (-1) = 1.5, and the counters count lines, boxes and ellipses.
TEST_F(StoredMarksTest, EachRecordTypeBecomesItsMark) {
    struct Case {
        const char* tag;
        QStringList objects;
        const char* total;
        const char* counters; // lines, boxes, ellipses
    };
    // Text widths go by length at height 60: "5" gives 60, "-1" 120, "2.5" 180, "'a;b'" 300.
    const Case cases[] = {
        {"0;10;20;5!1;5;5;100;1!9;1;1!", {"text 10,20 60x60 5", "line 5,5 100x1"}, "5", "1 0 0"},
        {"2;30;40;好!3;1;2;30;40!4;5;6;7;8!",
         {"text 30,40 120x60 好", "box 1,2 30x40", "ellipse 5,6 7x8"},
         "0",
         "0 1 1"},
        {"0;10;20;2.5!0;100;20;-1!2;300;280;X!",
         {"text 10,20 180x60 2.5", "text 100,20 120x60 -1", "text 300,280 60x60 X"},
         "1.5",
         "0 0 0"},
        // Wrong field counts and unknown types are skipped.
        {"0;1;2!1;1;2;3!2;1;2;3;4!0;1;2;3;4!5;1;2;3!", {}, "0", "0 0 0"},
        // Empty pieces are dropped; quotes keep separators inside a text.
        {"!!0;;10;;20;;3!2;50;60;'a;b'!", {"text 10,20 60x60 3", "text 50,60 300x60 'a;b'"}, "3", "0 0 0"},
        {"", {}, "0", "0 0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // A box is added before each case so the check shows the marks shown before are replaced.
        view().AddBox(QRect(1, 1, 5, 5)); // the marks shown before are replaced
        window->ShowTagMarks(QString::fromUtf8(c.tag));
        EXPECT_EQ(Describe(view()), c.objects);
        EXPECT_EQ(window->ScorePanel->text(), QString::fromLatin1(c.total));
        EXPECT_EQ(QStringList({window->LabelLineCount->text(), window->LabelBoxCount->text(),
                               window->LabelEllipseCount->text()})
                      .join(QLatin1Char(' ')),
                  QString::fromLatin1(c.counters));
        // Every text lies inside the point's frame, so no case prompts.
        EXPECT_TRUE(prompt.calls.isEmpty());
    }
}

TEST_F(StoredMarksTest, StoredMarksLookAsTheMarkerMadeThem) {
    window->ShowTagMarks(QStringLiteral("0;10;20;5!2;300;280;好!1;5;5;100;1!"));
    ASSERT_EQ(view().ObjectCount(), 3);
    // The score text gets a highlighted box with a solid brush at transparency 128, no pen,
    // centred text, and may be moved but not edited.
    const VectorObject& score = *view().Object(view().ObjectHandle(0));
    EXPECT_EQ(score.penColor, QColor(255, 0, 0));
    EXPECT_EQ(score.fontName, QStringLiteral("宋体"));
    EXPECT_EQ(score.fontHeight, 60);
    EXPECT_TRUE(score.boxHighlight);
    EXPECT_EQ(score.brushStyle, platform::BrushStyle::Solid);
    EXPECT_EQ(score.transparency, 128);
    EXPECT_EQ(score.penStyle, platform::PenStyle::None);
    EXPECT_EQ(score.alignment, platform::TextAlign::Center);
    EXPECT_FALSE(score.editable);
    EXPECT_EQ(score.style, platform::StyleMovable | platform::StyleVisible);
    // Smoothing of drawn objects is on once stored marks are shown.
    EXPECT_TRUE(view().SmoothObjects());

    // A plain text looks like the score text but without the highlighted box.
    const VectorObject& text = *view().Object(view().ObjectHandle(1));
    EXPECT_EQ(text.penColor, QColor(255, 0, 0));
    EXPECT_FALSE(text.boxHighlight);
    EXPECT_EQ(text.penStyle, platform::PenStyle::None);
    EXPECT_EQ(text.alignment, platform::TextAlign::Center);
    EXPECT_FALSE(text.editable);
    EXPECT_EQ(text.style, platform::StyleMovable | platform::StyleVisible);

    // A line gets a solid red pen and the same movable, visible style.
    const VectorObject& line = *view().Object(view().ObjectHandle(2));
    EXPECT_EQ(line.penColor, QColor(255, 0, 0));
    EXPECT_EQ(line.penStyle, platform::PenStyle::Solid);
    EXPECT_EQ(line.style, platform::StyleMovable | platform::StyleVisible);
}

TEST_F(StoredMarksTest, TextsOutsideEveryFrameAreRemovedWithTheFrameMessage) {
    // The text at x 0 is removed with one message while the text at x 10 stays, so the total
    // counts only the 4.
    window->ShowTagMarks(QStringLiteral("0;0;20;5!0;10;20;4!"));
    EXPECT_EQ(Describe(view()), QStringList({"text 10,20 60x60 4"}));
    ASSERT_EQ(prompt.calls.size(), 1);
    EXPECT_EQ(prompt.calls[0].text, QStringLiteral("分标记必须在某个知识点框中!"));
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("4"));
}

// Without a paper flag, or with the picture cleared, nothing is drawn and the marks already shown
// are kept.
TEST_F(StoredMarksTest, NothingIsDrawnWithoutAPaper) {
    view().AddBox(QRect(1, 1, 5, 5));
    window->PaperLoaded = false;
    window->ShowTagMarks(QStringLiteral("0;10;20;5!"));
    EXPECT_EQ(Describe(view()), QStringList({"box 1,1 5x5"}));
    window->PaperLoaded = true;
    view().ClearImage();
    window->ShowTagMarks(QStringLiteral("0;10;20;5!"));
    EXPECT_EQ(Describe(view()), QStringList({"box 1,1 5x5"}));
}

TEST_F(StoredMarksTest, ABadNumberStopsTheDrawingButKeepsWhatWasDrawn) {
    // "x" is no number, so the line record throws; the box after it is never drawn.
    EXPECT_THROW(window->ShowTagMarks(QStringLiteral("0;10;20;5!1;x;5;100;1!3;1;1;5;5!")), std::exception);
    // The score text drawn before the bad record stays, with its total.
    EXPECT_EQ(Describe(view()), QStringList({"text 10,20 60x60 5"}));
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("5"));
    // Updates are on again after the throw, so the view is not left frozen.
    EXPECT_TRUE(view().updatesEnabled());
    // Coordinates too far out to mean anything are held, never overflowed.
    window->ShowTagMarks(QStringLiteral("3;2147483647;2147483647;2147483647;2147483647!"));
    EXPECT_EQ(view().ObjectCount(), 1);
}

TEST_F(StoredMarksTest, HistoryRowsComeFromTheTurnsAndTheirSelectionReplacesTheMarks) {
    // Turns are split on "|" and each into name, score and marks on "&"; quotes keep "|" inside a
    // name, as "'x|y'" shows.
    ctx.AllTurnInfo = QStringLiteral("王老师&8&0;10;20;5!1;5;5;100;1!|d&&e|'x|y'&b&2;30;40;好!");
    window->FillHistory();
    ASSERT_EQ(window->HistList.size(), 3);
    EXPECT_EQ(window->HistList[0].First, QStringLiteral("王老师"));
    EXPECT_EQ(window->HistList[0].Second, QStringLiteral("8"));
    EXPECT_EQ(window->HistList[0].Tag, QStringLiteral("0;10;20;5!1;5;5;100;1!"));
    // The middle turn "d&&e" becomes a row with no name and no marks.
    EXPECT_TRUE(window->HistList[1].First.isEmpty() && window->HistList[1].Tag.isEmpty());
    EXPECT_EQ(window->HistList[2].First, QStringLiteral("'x|y'"));
    QTableWidget& grid = *window->StringGridHist;
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("王老师"));
    EXPECT_EQ(grid.item(0, 1)->text(), QStringLiteral("8"));
    // The blank row's cells hold no item at all.
    EXPECT_EQ(grid.item(1, 0), nullptr);
    // Filling selects no row, so no marks are drawn.
    EXPECT_EQ(view().ObjectCount(), 0); // filling selects nothing

    // The marker's own ellipse is replaced when a row is chosen.
    view().AddEllipse(QRect(50, 50, 10, 10)); // the marker's own mark
    // Any column of a row chooses it, so column 1 draws row 0's marks and sets the total to 5.
    grid.setCurrentCell(0, 1);
    EXPECT_EQ(Describe(view()), QStringList({"text 10,20 60x60 5", "line 5,5 100x1"}));
    EXPECT_EQ(window->ScorePanel->text(), QStringLiteral("5"));
    grid.setCurrentCell(2, 0);
    EXPECT_EQ(Describe(view()), QStringList({"text 30,40 120x60 好"}));
    grid.setCurrentCell(1, 0); // a row without marks leaves none
    EXPECT_EQ(view().ObjectCount(), 0);

    // Empty turn info clears both the grid and the list.
    ctx.AllTurnInfo.clear();
    window->FillHistory();
    EXPECT_EQ(grid.rowCount(), 0);
    EXPECT_TRUE(window->HistList.isEmpty());
}

TEST_F(StoredMarksTest, ZoomSettingOpensThePaper) {
    struct Case {
        const char* setting;
        double zoom; // < 0: the fitted zoom; 0: the zoom before
    };
    // "150" gives 150 and " 80" with its leading space gives 80; "abc" gives 100; "0" and "-5"
    // keep the zoom there before; "适应大小" fits the picture.
    const Case cases[] = {{"150", 150}, {"abc", 100}, {" 80", 80}, {"0", 0}, {"-5", 0}, {"适应大小", -1}};
    // The fitted zoom is taken once as the reference for the fit case.
    view().Fit();
    const double fitted = view().Zoom();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting);
        // Set to 33 before each case, so a setting that changes nothing shows as 33.
        view().SetZoom(33);
        ctx.ZoomSetting = QString::fromUtf8(c.setting);
        window->ApplyZoomSetting();
        EXPECT_DOUBLE_EQ(view().Zoom(), c.zoom < 0 ? fitted : c.zoom == 0 ? 33 : c.zoom);
    }
}

TEST_F(StoredMarksTest, EveryZoomChangeIsRemembered) {
    ctx.ViewQuestionName = true;
    ctx.PanelLeft = false;
    // Scrolling writes nothing, so the file still does not exist.
    view().SetViewXY(10, 10); // a scroll is no zoom change
    EXPECT_FALSE(QFile::exists(TFrmMainWindow::ConfigFilePath()));
    // 99.9 is stored as "99", cut to its whole part, and the other settings are written with it.
    view().SetZoom(99.9);
    EXPECT_EQ(ConfigValue(QStringLiteral("Vidio")), QStringLiteral("99"));
    EXPECT_EQ(ConfigValue(QStringLiteral("ViewQuestionName")), QStringLiteral("1"));
    EXPECT_EQ(ConfigValue(QStringLiteral("PanelLeft")), QStringLiteral("0"));
    EXPECT_EQ(ctx.ZoomSetting, QStringLiteral("99"));

    struct Case {
        QAction* action;
        bool paper;
        const char* vidio;
    };
    view().SetZoom(100);
    // From 100: enlarging without a paper leaves 100, with a paper gives 110; shrinking gives 99
    // (110 × 0.9), and without a paper keeps 99; original size works even without a paper and
    // stores 100.
    const Case cases[] = {
        {window->ActSizeToLarge, false, "100"}, {window->ActSizeToLarge, true, "110"},
        {window->ActSizeToSmall, true, "99"},   {window->ActSizeToSmall, false, "99"},
        {window->ActSize100, false, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        window->PaperLoaded = c.paper;
        c.action->trigger();
        EXPECT_EQ(ConfigValue(QStringLiteral("Vidio")), QString::fromLatin1(c.vidio));
    }
    // Fitting to width stores the whole part of the zoom it gives.
    window->ActSizeWidth->trigger();
    EXPECT_EQ(ConfigValue(QStringLiteral("Vidio")), QString::number(static_cast<int>(view().Zoom())));
}

// The view turns with the marks on it: the picture and every coordinate stay as composed.
TEST_F(StoredMarksTest, RotatingTurnsTheViewWithPictureAndMarksTogether) {
    // A red pixel makes the picture distinct, so the check after turning can tell it was not
    // changed.
    view().Image().setPixelColor(0, 0, Qt::red);
    view().Update();
    const QImage picture = view().Image();
    window->ShowTagMarks(QStringLiteral("0;10;20;5!"));
    const QPointF middle(view().viewport()->width() / 2.0, view().viewport()->height() / 2.0);
    const QPointF shownMiddle = view().ViewToImage(middle);
    // The mark's place on screen before turning, for the mirrored check below.
    const QPointF mark = view().ImageToView(QPointF(10, 20));
    window->ActRotate->trigger();
    EXPECT_TRUE(view().Turned());
    EXPECT_EQ(view().Image(), picture);
    EXPECT_EQ(Describe(view()), QStringList({"text 10,20 60x60 5"}));
    // The same part of the paper stays in view, turned about the view's middle, with the mark on it.
    EXPECT_NEAR(view().ViewToImage(middle).x(), shownMiddle.x(), 1);
    EXPECT_NEAR(view().ViewToImage(middle).y(), shownMiddle.y(), 1);
    // Turning about the view's middle sends each point to 2 × middle − point: with the middle at
    // 400 a mark at 100 moves to 700.
    EXPECT_NEAR(view().ImageToView(QPointF(10, 20)).x(), 2 * middle.x() - mark.x(), 1);
    EXPECT_NEAR(view().ImageToView(QPointF(10, 20)).y(), 2 * middle.y() - mark.y(), 1);
    // A second turn brings the view and the mark back to where they were.
    window->ActRotate->trigger();
    EXPECT_FALSE(view().Turned());
    EXPECT_NEAR(view().ImageToView(QPointF(10, 20)).x(), mark.x(), 1);
}
