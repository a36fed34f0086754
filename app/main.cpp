#include "Startup.h"
#include "Unit1.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    prepareApplication(app);
    TForm1 form;
    form.show();
    return app.exec();
}
