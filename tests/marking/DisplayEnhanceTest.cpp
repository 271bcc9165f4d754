// The display-only enhancement on the workstation: its keys (pressed in a score edit, as the marker does)
// and its tool-bar menu switch it on the paper and the thumbnail, the shown pixels are the composed
// picture's through the enhancement while the picture stays, "Config.InI" keeps it for the next start,
// and the uploads are byte for byte those made without it.
#include "platform/core/ProfileFile.h"
#include "platform/ui/DisplayEnhancement.h"
#include "tests/marking/MarksFixture.h"

#include <QMenu>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using platform::DisplayEnhancement;
using tallyra::test::kTwoPointQuestion;
using tallyra::test::MarkingWindowTest;

namespace {

QImage Screen(platform::ImageView& view) {
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB888);
}

} // namespace

class DisplayEnhanceOnPaper : public MarkingWindowTest {
protected:
    platform::ImageView& thumbnail() { return *window->MyImageEnView; }

    // Ctrl+Shift with a key, pressed and released where the focus is.
    static void Chord(Qt::Key key) {
        const Qt::KeyboardModifiers mods = Qt::ControlModifier | Qt::ShiftModifier;
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyPress(target, key, mods);
        target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyRelease(target, key, mods);
    }

    // "Config.InI" as the workstation reads it at its next start.
    DisplayEnhancement Remembered() const {
        const platform::ProfileFile config(TFrmMainWindow::ConfigFilePath());
        const QString section = QStringLiteral("ViewPaper");
        return {config.ReadBool(section, QStringLiteral("EnhanceStretch"), false),
                config.ReadBool(section, QStringLiteral("EnhanceDarken"), false),
                config.ReadBool(section, QStringLiteral("EnhanceInvert"), false)};
    }
    DisplayEnhancement Checked() const {
        return {window->ActEnhanceStretch->isChecked(), window->ActEnhanceDarken->isChecked(),
                window->ActEnhanceInvert->isChecked()};
    }

    // The workstation started again on the "Config.InI" as it is now.
    void Reopen() {
        window.reset();
        StartWindow();
    }

    // The main view at 100 percent shows every visible pixel of `composed` through the enhancement's table.
    void ExpectMainViewShows(const QImage& composed, const DisplayEnhancement& e) {
        ASSERT_EQ(view().Zoom(), 100);
        const platform::ToneTable table =
            platform::MakeToneTable(e, platform::MeasureStretchLevels(composed));
        const QImage screen = Screen(view());
        int wrong = 0, compared = 0;
        for (int y = 0; y < screen.height(); y += 3)
            for (int x = 0; x < screen.width(); x += 3) {
                const QPointF p = view().ViewToImage(QPointF(x + 0.5, y + 0.5));
                const QPoint pixel(int(p.x()), int(p.y()));
                if (!composed.rect().contains(pixel)) continue;
                const QColor in = composed.pixelColor(pixel);
                ++compared;
                wrong += screen.pixelColor(x, y) !=
                         QColor(table[size_t(in.red())], table[size_t(in.green())], table[size_t(in.blue())]);
            }
        EXPECT_GT(compared, 10000);
        EXPECT_EQ(wrong, 0);
    }

    // The thumbnail shows what a plain view of its size and zoom shows of the enhanced picture.
    void ExpectThumbnailShows(const QImage& composed, const DisplayEnhancement& e) {
        platform::ImageView reference;
        reference.SetScrollBarsVisible(false);
        reference.resize(thumbnail().size());
        reference.show();
        reference.SetImage(platform::ApplyToneTable(
            composed, platform::MakeToneTable(e, platform::MeasureStretchLevels(composed))));
        reference.SetZoom(thumbnail().Zoom());
        reference.horizontalScrollBar()->setValue(thumbnail().horizontalScrollBar()->value());
        reference.verticalScrollBar()->setValue(thumbnail().verticalScrollBar()->value());
        EXPECT_TRUE(Screen(thumbnail()) == Screen(reference));
    }
};

TEST_F(DisplayEnhanceOnPaper, KeysInAScoreEditSwitchItOnPaperAndThumbnailAndTheNextStartKeepsIt) {
    Open(kTwoPointQuestion);
    LoadPaper();
    ActualSize();
    ASSERT_EQ(view().ObjectCount(), 0);
    const QImage composed = view().Image().copy();
    const QImage thumbnailPicture = thumbnail().Image().copy();
    ASSERT_TRUE(composed == thumbnailPicture);
    const QImage plain = Screen(view());

    edit(0)->setFocus();
    struct Step {
        Qt::Key key;
        DisplayEnhancement expected;
    };
    for (const Step& step : {Step{Qt::Key_L, {true, false, false}}, Step{Qt::Key_D, {true, true, false}},
                             Step{Qt::Key_I, {true, true, true}}, Step{Qt::Key_D, {true, false, true}}}) {
        SCOPED_TRACE(QKeySequence(step.key).toString().toStdString());
        Chord(step.key);
        EXPECT_EQ(Checked(), step.expected);
        EXPECT_EQ(view().GetDisplayEnhancement(), step.expected);
        EXPECT_EQ(thumbnail().GetDisplayEnhancement(), step.expected);
        EXPECT_EQ(Remembered(), step.expected);
        ExpectMainViewShows(composed, step.expected);
        ExpectThumbnailShows(composed, step.expected);
        // The score edit kept the focus and took no character; the pictures are as composed.
        EXPECT_EQ(QApplication::focusWidget(), edit(0));
        EXPECT_TRUE(edit(0)->text().isEmpty());
        EXPECT_TRUE(view().Image() == composed);
        EXPECT_TRUE(thumbnail().Image() == composed);
    }
    EXPECT_FALSE(Screen(view()) == plain);

    // Score keys still work in the edit with the enhancement on.
    Type(QStringLiteral("3.5"));
    EXPECT_EQ(edit(0)->text(), QStringLiteral("3.5"));
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Backspace);
    EXPECT_EQ(edit(0)->text(), QStringLiteral("3"));

    // The next start reads it back and shows the next paper with it.
    Reopen();
    const DisplayEnhancement remembered{true, false, true};
    EXPECT_EQ(Checked(), remembered);
    EXPECT_EQ(view().GetDisplayEnhancement(), remembered);
    EXPECT_EQ(thumbnail().GetDisplayEnhancement(), remembered);
    LoadPaper();
    ActualSize();
    ExpectMainViewShows(view().Image(), remembered);
    ExpectThumbnailShows(thumbnail().Image(), remembered);
}

TEST_F(DisplayEnhanceOnPaper, TheToolBarMenuSwitchesTheSameActions) {
    Open(kTwoPointQuestion);
    LoadPaper();
    QToolButton* button = window->btnDisplayEnhance;
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("显示增强"));
    ASSERT_NE(button->menu(), nullptr);
    EXPECT_EQ(button->menu()->actions(), QList<QAction*>({window->ActEnhanceStretch, window->ActEnhanceDarken,
                                                          window->ActEnhanceInvert}));
    EXPECT_TRUE(window->RzToolbar2->isAncestorOf(button));

    // Clicks the menu item of `action` once the menu is open.
    const auto pick = [](QAction* action) {
        QTimer::singleShot(0, [action] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
        });
    };
    for (const bool on : {true, false}) {
        pick(window->ActEnhanceInvert);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(window->ActEnhanceInvert->isChecked(), on);
        EXPECT_EQ(view().GetDisplayEnhancement(), (DisplayEnhancement{false, false, on}));
        EXPECT_EQ(thumbnail().GetDisplayEnhancement(), (DisplayEnhancement{false, false, on}));
        EXPECT_EQ(Remembered(), (DisplayEnhancement{false, false, on}));
    }
}

// The same marking, once as it is and once with every enhancement on: the server receives the same
// requests, byte for byte, the uploads among them.
TEST_F(DisplayEnhanceOnPaper, UploadsAreByteIdenticalWithAndWithoutIt) {
    const auto session = [this](bool enhanced) {
        server.ResetState();
        server.ClearRequestLog();
        Open(kTwoPointQuestion);
        LoadPaper();
        ActualSize();
        edit(0)->setFocus();
        if (enhanced) {
            Chord(Qt::Key_L);
            Chord(Qt::Key_D);
            Chord(Qt::Key_I);
            EXPECT_EQ(view().GetDisplayEnhancement(), (DisplayEnhancement{true, true, true}));
        }
        window->ActSymbolLine->trigger();
        DragImage(insideFrame(0, 50, 300), insideFrame(0, 250, 300));
        EXPECT_EQ(window->LineCount, 1);
        TypeScores({QStringLiteral("3"), QStringLiteral("4.5")});
        EXPECT_FALSE(window->PaperLoaded) << "submitted";
        window.reset(); // the buffer reset goes out too
        return server.RequestLog();
    };
    const QStringList plain = session(false);
    const QStringList enhanced = session(true);
    ASSERT_EQ(plain.filter(QStringLiteral("GET /SaveSymbol?")).size(), 1);
    EXPECT_TRUE(plain.filter(QStringLiteral("GET /SaveSymbol?")).first().contains(QStringLiteral("&Tag=1;")));
    ASSERT_EQ(enhanced.size(), plain.size());
    for (qsizetype i = 0; i < plain.size(); ++i)
        EXPECT_EQ(enhanced[i].toStdString(), plain[i].toStdString());
}
