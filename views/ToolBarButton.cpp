/*
 * Creates a flat 16 by 16 tool button on the bar with the given object name and tooltip. It uses
 * the theme icon, or the style's standard icon where the theme has none, and adds the button to
 * the bar.
 */
#include "views/ToolBarButton.h"

#include <QIcon>
#include <QToolBar>
#include <QToolButton>

namespace views {

QToolButton* AddToolBarButton(QToolBar* bar, const char* objectName, const char* themeIcon,
                              QStyle::StandardPixmap fallback, const QString& hint) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setIcon(QIcon::fromTheme(QString::fromLatin1(themeIcon), bar->style()->standardIcon(fallback)));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

} // namespace views
