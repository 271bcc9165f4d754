// Both windows against the demo marking server, as a marker meets them.
#include "views/StatChart.h"
#include "views/StatTable.h"
#include "views/UntOriPaper.h"
#include "views/UntStaticUser.h"

#include "platform/core/Http.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "platform/ui/ImageView.h"
#include "server/UntPublic.h"
#include "tests/support/gui/Keyboard.h"
#include "tools/demo-server/DemoServer.h"

#include <QBarSet>
#include <QComboBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Smaller pages than the demo's own, so the test stays quick.
demo::DemoOptions SmallPages() {
    // At 100 dpi an A4 page is 827 by 1169 pixels, since 210 mm × 100 / 25.4 rounds to 827.
    demo::DemoOptions options;
    options.dpi = 100;
    return options;
}

// Before each test: starts a demo server, points the shared context at it, logs in as the marker
// account and loads the SX1702 permission. Any failure there aborts the test.
class ViewsDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        context.BaseUrl = server.BaseUrl();
        ASSERT_TRUE(context.ValidateUser("marker", "1234", "P"));
        ASSERT_TRUE(context.GetParam("SX1702"));
    }

    demo::DemoServer server{SmallPages()};
    platform::HttpClient http{platform::HttpTimeouts{2000, 10000, 10000}};
    platform::XmlDocument xml;
    // Declared after the HTTP client and the XML document, so both are constructed before the
    // context that is given them.
    TPublicFuctionObject context{http, xml};
    // Its recorded calls are checked in the statistics test; it must stay empty for that test to
    // pass.
    platform::ScriptedPrompt prompt;
};

TEST_F(ViewsDemoTest, TheWholeAnswerSheetWithTheInformationRegionCovered) {
    ASSERT_TRUE(context.GetQuestion());
    // The permission asks for the information region to be masked.
    ASSERT_EQ(context.MaskInfo, QStringLiteral("是"));
    const QSize page = server.Data().pageSize;
    const QRect info = server.Data().InfoRegion();

    TFrmOriPaper w(context);
    w.show();
    platform::ImageView& view = *w.ViewImageEnVect;
    // Both pages are stacked vertically in a single image: page width by twice the page height.
    ASSERT_EQ(view.Image().size(), QSize(page.width(), page.height() * 2));
    EXPECT_EQ(w.ComboBoxPageNumber->count(), 2);
    ASSERT_EQ(view.ObjectCount(), 1);
    // The mask is the one object on the view, and its rectangle equals the server's information
    // region.
    EXPECT_EQ(view.Object(view.ObjectHandle(0))->rect, info);

    // Counts pixels with lightness below 128 inside r, edges included, as QRect's right and bottom
    // are inclusive.
    auto inkIn = [&view](const QRect& r) {
        int ink = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ink += view.Image().pixelColor(x, y).lightness() < 128 ? 1 : 0;
        return ink;
    };
    ASSERT_GT(inkIn(info), 0); // the student's name and id are printed there
    // Flattening draws the mask into the image, so the dark pixels underneath are gone.
    view.FlattenObjects();
    EXPECT_EQ(inkIn(info), 0);
}

// The student's name and number stay covered on page 1 turned either way, and also when the region is not
// known because its request failed at the first opening.
TEST_F(ViewsDemoTest, TheNameStaysCoveredWhenPageOneIsTurnedAndWhenTheRegionRequestFails) {
    ASSERT_TRUE(context.GetQuestion());
    const QSize page = server.Data().pageSize;
    const QRect info = server.Data().InfoRegion();
    // A half turn maps pixel x to width − 1 − x, so the old right edge becomes the new left. For
    // example, with page width 827 and the region spanning x 10..109, the turned region starts at
    // 827 − 109 − 1 = 717 with the same width.
    const QRect turnedInfo(page.width() - info.right() - 1, page.height() - info.bottom() - 1, info.width(),
                           info.height());

    for (const bool regionFails : {false, true}) {
        SCOPED_TRACE(regionFails ? "region request fails" : "region known");
        // Zeroing the region in the context makes each pass depend on what the window itself gets
        // from /GetInfoParam.
        context.InfoStartX = context.InfoStartY = context.InfoEndX = context.InfoEndY = 0;
        if (regionFails) server.SetFault("/GetInfoParam", "500");
        TFrmOriPaper w(context);
        w.show();
        tallyra::test::ActivateWindow(w);
        platform::ImageView& view = *w.ViewImageEnVect;
        // What the marker sees of a rectangle: the picture with the cover flattened into a copy.
        const auto inkShown = [&view](const QRect& r) {
            platform::ImageView shown;
            shown.SetImage(view.Image());
            for (int i = 0; i < view.ObjectCount(); ++i)
                shown.AddObject(*view.Object(view.ObjectHandle(i)));
            shown.FlattenObjects();
            int ink = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ink += shown.Image().pixelColor(x, y).lightness() < 128 ? 1 : 0;
            return ink;
        };
        // Counts on the unmasked picture, proving that the name really is printed inside the
        // rectangle being tested.
        const auto inkHeld = [&view](const QRect& r) {
            int ink = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    ink += view.Image().pixelColor(x, y).lightness() < 128 ? 1 : 0;
            return ink;
        };
        ASSERT_GT(inkHeld(info), 0);
        EXPECT_EQ(inkShown(info), 0);

        // Home from the focused page box selects page 1, and the click on the tool button turns
        // that page, which moves the name to the page's foot.
        w.ComboBoxPageNumber->setFocus(Qt::TabFocusReason);
        tallyra::test::PressKey(Qt::Key_Home);
        ASSERT_EQ(w.ComboBoxPageNumber->currentIndex(), 0);
        QTest::mouseClick(w.RzToolButton4, Qt::LeftButton);
        ASSERT_GT(inkHeld(turnedInfo), 0); // the name now lies at the foot of page 1
        EXPECT_EQ(inkShown(turnedInfo), 0);
        // Turning keeps a single mask object rather than adding another.
        EXPECT_EQ(view.ObjectCount(), 1);
        // Lifts the fault, so it affects only the pass that set it.
        server.ClearFaults();
    }
}

TEST_F(ViewsDemoTest, StatisticsMatchWhatWasSubmitted) {
    // Each round fetches a question and submits one mark, so the statistics must reflect two
    // submissions: 7 and 9.
    for (const double mark : {7.0, 9.0}) {
        ASSERT_TRUE(context.GetQuestion());
        ASSERT_TRUE(context.SaveSymbol("0.1|0.2|0.3", "", mark, "0", ""));
    }
    TFrmStaticUser w(context);
    w.show();
    // Any prompt shown while loading fails the test, and the failure prints the first prompt's
    // text.
    ASSERT_TRUE(prompt.calls.isEmpty()) << prompt.calls.value(0).text.toStdString();

    const StatTable& me = *w.StaticMe;
    ASSERT_EQ(me.RowCount(), 3); // one row per permission of the marker
    EXPECT_EQ(me.Value(0, "TeacherName"), QVariant(QStringLiteral("张老师")));
    EXPECT_EQ(me.Value(0, "Permission"), QVariant(QStringLiteral("数学 第17题 二评")));
    // This table gives ViewCount as text, whereas the user-count table at 432 gives it as a
    // number.
    EXPECT_EQ(me.Value(0, "ViewCount"), QVariant(QStringLiteral("2")));

    const StatTable& subject = *w.StaticMeSubject;
    ASSERT_GE(subject.RowCount(), 1);
    // Searches for the question-17 row by its name, because the row's position in the table is not
    // fixed. It yields -1 when no such row exists.
    const int row = [&] {
        for (int r = 0; r < subject.RowCount(); ++r)
            if (subject.Value(r, "Question").toString().contains(QStringLiteral("第17题"))) return r;
        return -1;
    }();
    ASSERT_GE(row, 0);
    EXPECT_EQ(subject.Value(row, "FinishCount"), QVariant(2));
    EXPECT_EQ(subject.Value(row, "MaxScore"), QVariant(9.0));
    // From the two marks: the count is 2, the maximum is 9, and the average is (7 + 9) / 2 = 8.
    EXPECT_EQ(subject.Value(row, "AvgScore"), QVariant(8.0));

    ASSERT_EQ(w.QueryStatUserCount->RowCount(), 1);
    EXPECT_EQ(w.QueryStatUserCount->Value(0, "ViewCount"), QVariant(2));
    EXPECT_EQ(w.DBChart1->Labels(), QStringList{QStringLiteral("张老师")});
    EXPECT_EQ(w.DBChart1->Set("Series4")->at(0), 2);

    ASSERT_EQ(w.QueryQuality->RowCount(), 1);
    EXPECT_EQ(w.QueryQuality->Value(0, "TeacherID"), QVariant(QStringLiteral("marker")));
    EXPECT_EQ(w.QueryQuality->Value(0, "MinScore"), QVariant(7.0));
    EXPECT_EQ(w.QueryQuality->Value(0, "Avg"), QVariant(1.0));
    EXPECT_EQ(w.DBChart2->Set("BarSeries1")->at(0), 9);
}

} // namespace
