#pragma once
// A marking workstation logged in to the demo server started in-process, with its local files in a
// temporary folder and every message box answered by a script; helpers to load a paper and to type and
// click the way a marker does.
#include "marking/UntMainWindow.h"
#include "platform/core/Http.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "platform/ui/ImageView.h"
#include "server/UntPublic.h"
#include "tools/demo-server/DemoServer.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace tallyra::test {

// The demo question with two knowledge points (scores 0..4 and 0..6, full mark 10).
inline const QString kTwoPointQuestion = QStringLiteral("SX2001");
// The demo question with three knowledge points (0..4 each, full mark 12).
inline const QString kThreePointQuestion = QStringLiteral("SX1702");
// The demo question with one knowledge point (0..5), marked in mouse mode with common scores 0, 2.5, 5.
inline const QString kOnePointQuestion = QStringLiteral("SX0301");

class MarkingWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.Start(&error)) << error.toStdString();
        ASSERT_TRUE(dir.isValid());
        TFrmMainWindow::SetLocalFileFolder(dir.path());
        context.BaseUrl = server.BaseUrl();
        context.OperMac = QStringLiteral("00155D0A1B2C");
    }

    void TearDown() override {
        window.reset();
        TFrmMainWindow::SetLocalFileFolder(QString());
    }

    // Logs the marker in and shows the workstation on `permissionId` (remembered in "Config.InI").
    void Open(const QString& permissionId, bool autoLoadPaper = false) {
        QFile config(dir.filePath(QStringLiteral("Config.InI")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[ViewPaper]\r\nPermissionId=" + permissionId.toLatin1() +
                     "\r\nAutoLoadPaper=" + (autoLoadPaper ? "1" : "0") + "\r\n");
        config.close();
        StartWindow();
        ASSERT_EQ(window->ScoreEdits.size(), context.SubQuestions.size());
    }

    // Logs the marker in and shows a new workstation on the "Config.InI" as it is now.
    void StartWindow() {
        ASSERT_TRUE(
            context.ValidateUser(QStringLiteral("marker"), QStringLiteral("1234"), QStringLiteral("P")));
        window = std::make_unique<TFrmMainWindow>(context);
        window->resize(1200, 800);
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // F5: the next paper of the pool.
    void LoadPaper() {
        window->ActLoadPaper->trigger();
        ASSERT_TRUE(window->PaperLoaded) << "no paper came";
        ASSERT_GT(view().ImageHeight(), 0);
    }

    platform::ImageView& view() { return *window->ViewImageEnVect; }
    // The button of a common score in mouse mode, or null.
    QPushButton* CommonScoreButton(const QString& caption) {
        for (auto* button : window->CommonScoreGrid->findChildren<QPushButton*>())
            if (button->text() == caption) return button;
        return nullptr;
    }
    QLineEdit* edit(int i) { return window->ScoreEdits.at(i); }
    QPoint anchor(int i) const {
        return QPoint(context.SubQuestions[i].ScoreX, context.SubQuestions[i].ScoreY);
    }
    // A point well inside the frame of knowledge point i.
    QPoint insideFrame(int i, int dx = 100, int dy = 100) const {
        const TSubQuestion& p = context.SubQuestions[i];
        return QPoint(p.FrameLeft + dx, p.FrameTop + dy);
    }

    // A key pressed where the focus is and released where the focus is then, as a real keyboard does.
    static void Key(Qt::Key key, char text = 0) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        if (text)
            QTest::keyPress(target, text);
        else
            QTest::keyPress(target, key);
        target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        if (text)
            QTest::keyRelease(target, text);
        else
            QTest::keyRelease(target, key);
    }
    static void Type(const QString& text) {
        for (const QChar ch : text)
            Key(Qt::Key_unknown, static_cast<char>(ch.toLatin1()));
    }
    // Types each score into its edit and presses Enter after it, from the first edit on.
    void TypeScores(const QStringList& scores) {
        edit(0)->setFocus();
        for (const QString& score : scores) {
            Type(score);
            Key(Qt::Key_Return);
        }
    }

    // One image pixel per screen pixel, the top-left corner of the picture in view: mouse positions then
    // give exact image pixels.
    void ActualSize() {
        view().SetZoom(100);
        view().SetViewXY(0, 0);
    }
    // The screen pixel over the middle of an image pixel (exact at 100 percent).
    QPoint ViewPixel(const QPoint& imagePixel) {
        const QPointF v = view().ImageToView(QPointF(imagePixel) + QPointF(0.5, 0.5));
        return QPoint(static_cast<int>(std::floor(v.x())), static_cast<int>(std::floor(v.y())));
    }
    // A mouse press and release on the main view at an image pixel.
    void ClickImage(const QPoint& imagePixel, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(view().viewport(), button, Qt::NoModifier, ViewPixel(imagePixel));
    }
    void DragImage(const QPoint& from, const QPoint& to) {
        const QPoint a = ViewPixel(from);
        const QPoint b = ViewPixel(to);
        QTest::mousePress(view().viewport(), Qt::LeftButton, Qt::NoModifier, a);
        QMouseEvent move(QEvent::MouseMove, QPointF(b), view().viewport()->mapToGlobal(QPointF(b)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view().viewport(), &move);
        QTest::mouseRelease(view().viewport(), Qt::LeftButton, Qt::NoModifier, b);
    }

    // The request lines of one path, oldest first.
    QStringList Requests(const QString& path) const {
        QStringList lines;
        for (const QString& line : server.RequestLog())
            if (line.startsWith(QStringLiteral("GET ") + path + QLatin1Char('?'))) lines.append(line);
        return lines;
    }
    QStringList PromptTexts() const {
        QStringList texts;
        for (const auto& call : prompt.calls)
            texts.append(call.text);
        return texts;
    }
    int TextObjectsAt(const QPoint& corner) const {
        int n = 0;
        for (int pos = 0; pos < window->ViewImageEnVect->ObjectCount(); ++pos) {
            const platform::VectorObject* o =
                window->ViewImageEnVect->Object(window->ViewImageEnVect->ObjectHandle(pos));
            if (o->kind == platform::ObjectKind::Text && o->rect.topLeft() == corner) ++n;
        }
        return n;
    }

    // Declared in this order so that the window goes first (its buffer reset still reaches the server),
    // then the client's connection, then the server.
    demo::DemoServer server;
    platform::HttpClient http{platform::HttpTimeouts{2000, 5000, 10000}};
    platform::XmlDocument xml;
    TPublicFuctionObject context{http, xml};
    platform::ScriptedPrompt prompt;
    QTemporaryDir dir;
    std::unique_ptr<TFrmMainWindow> window;
};

} // namespace tallyra::test
