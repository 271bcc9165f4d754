#pragma once
// What a marker does in the kill-and-resume test, the same in the process that is killed and in the one
// that shows what F8 sends for those marks: log in through the login dialog with the keyboard, press F5 on
// the three-point question, type two scores and half a third, draw a line, pick an exception class.
// Without GoogleTest: the killed process runs it too. Every step returns an empty text or what went wrong.
#include "app/UntLogin.h"
#include "marking/UntMainWindow.h"
#include "platform/ui/ImageView.h"
#include "server/UntPublic.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

namespace tallyra::test::journal {

// Three knowledge points of 0..4, keyboard mode, two earlier turns whose marks come with the paper.
inline const QString kPermission = QStringLiteral("SX1702");
// Index of "答错位置" in the exception-class box.
inline constexpr int kExceptionItem = 2;

// A key pressed where the focus is and released where the focus is then (nowhere when the press closed
// the window that had it).
inline QString PressKey(Qt::Key key, char text = 0) {
    QWidget* target = QApplication::focusWidget();
    if (!target) return QStringLiteral("no focus for a key");
    if (text)
        QTest::keyPress(target, text);
    else
        QTest::keyPress(target, key);
    target = QApplication::focusWidget();
    if (!target) return {};
    if (text)
        QTest::keyRelease(target, text);
    else
        QTest::keyRelease(target, key);
    return {};
}

inline QString TypeText(const QString& text) {
    for (const QChar ch : text)
        if (QString e = PressKey(Qt::Key_unknown, static_cast<char>(ch.toLatin1())); !e.isEmpty()) return e;
    return {};
}

// The login dialog as the marker fills it in: address, account, password, Enter.
inline QString LogInAsMarker(TPublicFuctionObject& context, const QString& address) {
    TFrmLogin login(context);
    login.show();
    QApplication::setActiveWindow(&login);
    if (!QTest::qWaitForWindowActive(&login)) return QStringLiteral("login dialog not active");
    for (auto [edit, text] :
         {std::pair{login.ServerIP, address}, std::pair{login.edtUserName, QStringLiteral("marker")},
          std::pair{login.edtPassWord, QStringLiteral("1234")}}) {
        edit->setFocus();
        QTest::keyClicks(edit, text);
    }
    if (QString e = PressKey(Qt::Key_Return); !e.isEmpty()) return e;
    if (!context.LoggedIn || login.result() != QDialog::Accepted) return QStringLiteral("login refused");
    return {};
}

inline QString ShowWorkstation(TFrmMainWindow& window) {
    window.resize(1200, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window)) return QStringLiteral("workstation not active");
    if (window.ScoreEdits.size() != 3) return QStringLiteral("no score edits for the question");
    return {};
}

// F5, then the marks. Leaves the paper in hand, not submitted.
inline QString MarkOnePaper(TFrmMainWindow& window) {
    window.ScoreEdits[0]->setFocus();
    if (QString e = PressKey(Qt::Key_F5); !e.isEmpty()) return e;
    if (!window.PaperLoaded) return QStringLiteral("no paper came");
    window.ScoreEdits[0]->setFocus();
    for (const char* step : {"3", "\r", "2", "\r", "4"}) {
        const QString e = *step == '\r' ? PressKey(Qt::Key_Return) : TypeText(QString::fromLatin1(step));
        if (!e.isEmpty()) return e;
    }

    // A line across the first knowledge point's frame, at one image pixel per screen pixel.
    platform::ImageView& view = *window.ViewImageEnVect;
    window.ActSymbolLine->trigger();
    view.SetZoom(100);
    view.SetViewXY(0, 0);
    const TSubQuestion& first = window.Context().SubQuestions[0];
    const QPoint from = view.ImageToView(QPointF(first.FrameLeft + 40.5, first.FrameTop + 60.5)).toPoint();
    const QPoint to = view.ImageToView(QPointF(first.FrameLeft + 240.5, first.FrameTop + 90.5)).toPoint();
    QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view.viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, to);
    if (window.LineCount < 1) return QStringLiteral("the line was not drawn");

    window.ComboBoxException->setFocus();
    for (int k = 0; k < kExceptionItem; ++k)
        if (QString e = PressKey(Qt::Key_Down); !e.isEmpty()) return e;
    if (window.ComboBoxException->currentIndex() != kExceptionItem) return QStringLiteral("exception class");
    // Whatever the last key and click left to do is done.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return {};
}

} // namespace tallyra::test::journal
