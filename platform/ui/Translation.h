#pragma once
// Qt's own user-visible texts (context menus of edit fields, standard buttons) in Chinese.
#include <QString>

class QCoreApplication;
class QTranslator;

namespace platform {

// Loads Qt's Chinese translation from the Qt installation and installs it on the application, which owns
// it. Returns nullptr when no translation is installed (Qt's texts then stay English).
QTranslator* InstallChineseTranslation(QCoreApplication& application);

} // namespace platform
