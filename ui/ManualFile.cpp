/*
 * Tries the system's candidate places in order, passing over folders and missing files alike.
 */
#include "ManualFile.h"

#include <QFileInfo>

namespace manual {

QString find(const QString &programDir)
{
    for (const QString &place : places(programDir)) {
        const QFileInfo file(place);
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

} // namespace manual
