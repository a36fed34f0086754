/*
 * Shows the main window and runs the event loop; screen scaling is set before QApplication exists.
 */
#include "QtGuiCompat.h"
#include "Startup.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    qtcompat::scaleByScreen();
    QApplication app(argc, argv);
    prepareApplication(app);
    TForm1 form;
    form.show();
    return app.exec();
}
