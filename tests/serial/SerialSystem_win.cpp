/*
 * Gives the same tests their Windows rows: no odd files are made, no row is skipped, and a port
 * name is expected back as it was typed.
 */
#include "SerialSystem.h"

#include <QTest>

namespace thisSystem {

void makeOddPorts(const QString &) {}

// The folder goes unused, as these rows name nothing made by the test.
void addOpenFailureRows(const QString &)
{
    QTest::newRow("COM port that this machine lacks") << "COM250" << OpenFailure::NoSuchDevice;
    QTest::newRow("COM port in lower case that this machine lacks")
        << "com249" << OpenFailure::NoSuchDevice;
    QTest::newRow("no such device") << "\\\\.\\zeltis-no-such-port" << OpenFailure::NoSuchDevice;
    QTest::newRow("COM1 in Cyrillic letters")
        << QStringLiteral("СОМ1") << OpenFailure::NoSuchDevice;
    QTest::newRow("empty name") << "" << OpenFailure::NoName;
    // NUL opens like a file, so the refusal has to come from finding that it is no serial port.
    QTest::newRow("not a serial device") << "NUL" << OpenFailure::NotSerial;
    // Windows says "access denied" for a folder.
    QTest::newRow("a folder") << "C:\\windows" << OpenFailure::AccessDenied;
}

bool canTryToOpen(const QString &, OpenFailure::Kind)
{
    return true;
}

void addPortNameRows()
{
    QTest::newRow("COM1 unchanged") << "COM1"
                                    << "COM1";
    QTest::newRow("COM11 unchanged") << "COM11"
                                     << "COM11";
}

// Windows does not say who holds a port.
bool failureNamesTheHolder()
{
    return false;
}

} // namespace thisSystem
