#include "marking/WorkstationWidgets.h"

#include <QAction>
#include <QActionEvent>
#include <QCloseEvent>
#include <QLabel>

TDockPanel::TDockPanel(const QString& objectName, const QString& caption, QWidget* parent)
    : QDockWidget(caption, parent) {
    setObjectName(objectName);
    // No close button: a panel the marker cannot get back must never disappear.
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
}

void TDockPanel::ShowCaptionOnly() {
    auto* caption = new QLabel(windowTitle(), this);
    caption->setObjectName(objectName() + QStringLiteral("Caption"));
    caption->setContentsMargins(4, 3, 4, 3);
    // The label ignores the mouse, so a press, drag or double click on it reaches the panel.
    setTitleBarWidget(caption);
    connect(this, &QDockWidget::windowTitleChanged, caption, &QLabel::setText);
}

void TDockPanel::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    if (CloseQuery) CloseQuery(canClose);
    if (canClose)
        QDockWidget::closeEvent(event);
    else
        event->ignore();
}

void TDockPanel::resizeEvent(QResizeEvent* event) {
    QDockWidget::resizeEvent(event);
    if (Resized) Resized();
}

TActionButton::TActionButton(QAction* action, const QString& objectName, const QString& ownCaption,
                             const QString& ownHint, QWidget* parent)
    : QToolButton(parent), ownCaption_(ownCaption), ownHint_(ownHint) {
    setObjectName(objectName);
    setDefaultAction(action);
    ApplyOwnTexts();
}

void TActionButton::actionEvent(QActionEvent* event) {
    // The base class copies the action's texts on every change (enabling included).
    QToolButton::actionEvent(event);
    ApplyOwnTexts();
}

void TActionButton::ApplyOwnTexts() {
    if (!ownCaption_.isEmpty()) setText(ownCaption_);
    if (!ownHint_.isEmpty()) setToolTip(ownHint_);
}
