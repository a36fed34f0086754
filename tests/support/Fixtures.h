/*
 * Pairs the starting receipt's text with the byte stream expected for it, so a test can compare an
 * encoder's output with values that no encoder produced. The two functions describe the same
 * eleven lines in the same order and must be changed together.
 */
#pragma once

#include <QByteArray>
#include <QStringList>

// The specimen that the window starts with, and the bytes the register must receive for it,
// worked out by hand from the register's character table.
namespace fixtures {

inline QStringList initialSpecimenLines()
{
    return {QStringLiteral("  ООО \"ОБРАЗЕЦ\""),
            QStringLiteral("  МАГ.ПРОДУКТЫ"),
            QStringLiteral("  1          =1.11"),
            QStringLiteral("ИТОГ         =1.11"),
            QStringLiteral("#0004     КАССИР 1"),
            QStringLiteral("07-10-08     12:00"),
            QStringLiteral("ИНН   123456789000"),
            QStringLiteral("ККМ С [\\  00123456  "),
            QStringLiteral("     СПАСИБО"),
            QString(),
            QString()};
}

inline QByteArray initialSpecimenStream()
{
    return QByteArray::fromHex("0B"
                               "0F 2020 0E0E0E 20 22 0E0110000705 16 22"
                               "0E 2020 0C0003 2E 0F100E04130A121B"
                               "12 2020 31 20202020202020202020 3D312E3131"
                               "12 08120E03 202020202020202020 3D312E3131"
                               "12 2330303034 2020202020 0A0011110810 2031"
                               "12 30372D31302D3038 2020202020 31323A3030"
                               "12 080D0D 202020 313233343536373839303030"
                               "12 0A0A0C 20 11 20 5B5C 2020 303031323334 3536"
                               "0C 2020202020 110F001108010E"
                               "00"
                               "00"
                               "FF");
}

} // namespace fixtures
