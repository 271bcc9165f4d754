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
    QAction* action = event->action();
    if (event->type() != QEvent::ActionChanged || action != defaultAction() || ownCaption_.isEmpty()) {
        // The base class copies the action's texts on every change (enabling included).
        QToolButton::actionEvent(event);
        ApplyOwnTexts();
        return;
    }
    // A button with a caption of its own takes over what a change of its action may bring, each only when
    // it differs: the base class would put the action's caption over the button's and back, and lay the
    // tool bar out again for both on every enabling and disabling (on every paper).
    if (action->icon().cacheKey() != icon().cacheKey()) setIcon(action->icon());
    if (ownHint_.isEmpty() && toolTip() != action->toolTip()) setToolTip(action->toolTip());
    setStatusTip(action->statusTip());
    setCheckable(action->isCheckable());
    setChecked(action->isChecked());
    setEnabled(action->isEnabled());
}

void TActionButton::ApplyOwnTexts() {
    if (!ownCaption_.isEmpty()) setText(ownCaption_);
    if (!ownHint_.isEmpty()) setToolTip(ownHint_);
}
