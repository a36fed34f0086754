#pragma once

#include <QString>

class QApplication;

// What the program sets up before its window: names, icon, and Qt's own Russian texts for
// the standard dialogs and buttons. Shared by the program and the start-up benchmark.
void prepareApplication(QApplication &app);

// The system's part, in Startup_<system>.cpp: where the program finds its icon and Qt's own
// Russian texts.
namespace startup {
QString windowIconFile();
QString qtTranslationsFolder();
} // namespace startup
