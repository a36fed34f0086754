/*
 * Reads a receipt as a count byte, then a length byte and that many characters for each line, then
 * an end mark, and turns the result into framed text. feed() keeps its place in m_state between
 * bytes, and its return value tells the caller when to answer a line and when the receipt is
 * whole. After an error the bytes are dropped until streamStopped() reports a pause, which is what
 * separates a broken receipt from the next one. formatReceipt() draws the frame and leaves the
 * characters to decodeLine().
 */
#include "RegisterProtocol.h"

#include "Cp1251.h"
#include "Kodirowka.h"

namespace registersim {

using printing::EndMark;
using printing::MaxLineLength;
using printing::MaxLines;

// The partial receipt stays in m_receipt until the next count byte clears it.
RegisterProtocol::Step RegisterProtocol::malformed(const QString &message)
{
    m_error = message;
    m_state = State::Discard;
    return Step::Malformed;
}

RegisterProtocol::Step RegisterProtocol::feed(std::uint8_t byte)
{
    switch (m_state) {
    case State::Discard:
        return Step::More;
    case State::Count:
        m_receipt = Receipt{};
        m_receipt.bytes = 1;
        if (byte > MaxLines)
            return malformed(
                QStringLiteral("Неверное число строк: %1 (больше %2).").arg(byte).arg(MaxLines));
        m_lines = byte;
        // A receipt without lines goes straight to the end mark: 00 FF is a whole receipt of 2
        // bytes, with no LineDone.
        m_state = m_lines == 0 ? State::EndMark : State::Length;
        return Step::More;
    case State::Length:
        ++m_receipt.bytes;
        if (byte > MaxLineLength)
            return malformed(QStringLiteral("Строка %1 из %2: длина %3 больше %4.")
                                 .arg(m_receipt.lines.size() + 1)
                                 .arg(m_lines)
                                 .arg(byte)
                                 .arg(MaxLineLength));
        // Added before its characters come, so that in Chars lines.back() is the line being
        // filled.
        m_receipt.lines.emplace_back();
        m_length = byte;
        // An empty line is complete at once; in Chars the next length byte would be taken for its
        // text.
        if (m_length > 0) {
            m_state = State::Chars;
            return Step::More;
        }
        break;
    case State::Chars:
        ++m_receipt.bytes;
        m_receipt.lines.back().append(static_cast<char>(byte));
        if (m_receipt.lines.back().size() < m_length)
            return Step::More;
        break;
    case State::EndMark:
        ++m_receipt.bytes;
        if (byte != EndMark)
            return malformed(
                QStringLiteral("После %1 строк ожидался конец чека 0xFF, пришёл байт 0x%2.")
                    .arg(m_lines)
                    .arg(byte, 2, 16, QLatin1Char('0')));
        m_state = State::Count;
        return Step::ReceiptDone;
    }
    // A line is complete.
    m_state = int(m_receipt.lines.size()) == m_lines ? State::EndMark : State::Length;
    return Step::LineDone;
}

RegisterProtocol::Step RegisterProtocol::streamStopped()
{
    switch (m_state) {
    case State::Count:
        return Step::More;
    case State::Discard:
        m_state = State::Count;
        return Step::More;
    case State::EndMark:
        return malformed(
            QStringLiteral("Поток оборвался: пришли все %1 строк, но нет конца чека 0xFF.")
                .arg(m_lines));
    case State::Length:
    case State::Chars:
        break;
    }
    const qsizetype started = m_receipt.lines.size();
    const bool inLine = m_state == State::Chars;
    return malformed(QStringLiteral("Поток оборвался на строке %1 из %2%3.")
                         .arg(inLine ? started : started + 1)
                         .arg(m_lines)
                         .arg(inLine ? QStringLiteral(" (пришло %1 из %2 символов)")
                                           .arg(m_receipt.lines.back().size())
                                           .arg(m_length)
                                     : QString()));
}

QString decodeLine(const QByteArray &wire)
{
    QString text;
    text.reserve(wire.size());
    // Each byte gives exactly one QChar, so the padding in formatReceipt() can count columns.
    for (const char c : wire) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte < 0x20) {
            // The capitals follow one another in Unicode: 0x00 gives U+0410, 0x1F gives U+042F.
            text.append(QChar(0x0410 + byte));
            continue;
        }
        const QChar ch(cp1251::toUnicode(byte));
        text.append(ch.isPrint() ? ch : QChar(0x00B7));
    }
    return text;
}

QStringList formatReceipt(const Receipt &receipt)
{
    const QString rule = QString(MaxLineLength, QChar(0x2500));
    QStringList out;
    out << QChar(0x250C) + rule + QChar(0x2510);
    for (const QByteArray &line : receipt.lines)
        out << QChar(0x2502) + decodeLine(line).leftJustified(MaxLineLength) + QChar(0x2502);
    out << QChar(0x2514) + rule + QChar(0x2518);
    out << QStringLiteral("Чек: строк %1, байт %2").arg(receipt.lines.size()).arg(receipt.bytes);
    return out;
}

} // namespace registersim
