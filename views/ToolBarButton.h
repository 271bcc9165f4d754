#pragma once
// A small tool-bar button of the viewing windows: a theme icon (with a style glyph where the theme has
// none), a hint, flat until the mouse is over it.
#include <QString>
#include <QStyle>

class QToolBar;
class QToolButton;

namespace views {

QToolButton* AddToolBarButton(QToolBar* bar, const char* objectName, const char* themeIcon,
                              QStyle::StandardPixmap fallback, const QString& hint);

} // namespace views
