#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QString>
#include <QTemporaryDir>

// A test class whose every test function gets an empty folder of its own, removed after it:
// real files for the file layer and the window's file menu, and nothing left between rows.
class TemporaryFolderTest : public QObject
{
    Q_OBJECT

protected slots:
    // A test class with an init() of its own calls this one first.
    void init();

protected:
    QScopedPointer<QTemporaryDir> m_dir;
    QString path(const QString &name) const { return m_dir->filePath(name); }
};
