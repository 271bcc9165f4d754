#pragma once
// Driving a window from the keyboard as a person does: the window active, each key pressed where the focus
// is and released where the focus is then.
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace tallyra::test {

// The window shown and active, so that keys reach the widget with the focus.
inline void ActivateWindow(QWidget& window) {
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

// A key pressed where the focus is and released where the focus is then, as on a real keyboard.
inline void PressKey(Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyPress(target, key);
    target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyRelease(target, key);
}

} // namespace tallyra::test
