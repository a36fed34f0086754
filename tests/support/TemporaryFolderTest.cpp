/*
 * Replaces the folder before each test, which removes the previous one.
 */
#include "TemporaryFolderTest.h"

#include <QTest>

void TemporaryFolderTest::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}
