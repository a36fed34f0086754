#pragma once

#include "QtGuiCompat.h"

#include <QApplication>
#include <QTest>

// Like QTEST_MAIN, but the window tests run under the offscreen platform unless the caller
// chose one (scripts/test runs them once more under Xvfb), and always with Qt's own file
// dialogs, which a test can drive.
#define ZELTIS_GUI_TEST_MAIN(TestObject)                                                           \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        qtcompat::scaleByScreen();                                                                 \
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);                                   \
        QApplication app(argc, argv);                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// A part of the window by its object name, as the user sees it; a missing one ends the test.
template <typename T> T *findPart(const QObject *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no part named %s", name);
    return found;
}
