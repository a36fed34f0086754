#pragma once

// What Qt 5.15 lacks of the Qt 6 this program is written for, so that one source builds with
// both: Qt 5.15 is the Qt of the 32-bit Windows build, which runs from Windows 7 on. Include
// this in place of the Qt header named below; with Qt 6 it is that header.

#include <QtGlobal>

#if QT_VERSION_MAJOR >= 6

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringEncoder>

#else

#include <QByteArray>
#include <QString>
#include <QTextCodec>

// <QByteArrayView>: a read-only view of bytes, as much of it as the program uses.
class QByteArrayView
{
public:
    constexpr QByteArrayView() noexcept = default;
    constexpr QByteArrayView(const char *data, qsizetype size) noexcept : m_data(data), m_size(size)
    {}
    QByteArrayView(const QByteArray &bytes) noexcept
        : m_data(bytes.constData()), m_size(bytes.size())
    {}

    constexpr const char *data() const noexcept { return m_data; }
    constexpr qsizetype size() const noexcept { return m_size; }
    constexpr bool isEmpty() const noexcept { return m_size == 0; }
    constexpr char operator[](qsizetype i) const noexcept { return m_data[i]; }
    constexpr const char *begin() const noexcept { return m_data; }
    constexpr const char *end() const noexcept { return m_data + m_size; }
    QByteArray toByteArray() const { return QByteArray(m_data, int(m_size)); }

private:
    const char *m_data = nullptr;
    qsizetype m_size = 0;
};

// <QStringDecoder>, <QStringEncoder>: Qt 5's codecs under Qt 6's names, always stateless. A
// byte order mark at the start is left out, as Qt 6 does.
class QStringDecoder
{
public:
    enum Encoding { Utf8 };
    enum class Flag { Default = 0, Stateless = 1 };
    explicit QStringDecoder(const char *name, Flag = Flag::Default)
        : m_codec(QTextCodec::codecForName(name))
    {}
    explicit QStringDecoder(Encoding, Flag = Flag::Default)
        : m_codec(QTextCodec::codecForName("UTF-8"))
    {}
    bool isValid() const noexcept { return m_codec != nullptr; }
    // Whether the last text decoded had bytes that are not of the encoding, or ended within
    // a character.
    bool hasError() const noexcept { return m_error; }
    QString decode(QByteArrayView bytes)
    {
        QTextCodec::ConverterState state;
        QString text = m_codec->toUnicode(bytes.data(), int(bytes.size()), &state);
        m_error = state.invalidChars > 0 || state.remainingChars > 0;
        return text;
    }
    QString operator()(QByteArrayView bytes) { return decode(bytes); }

private:
    QTextCodec *m_codec;
    bool m_error = false;
};

class QStringEncoder
{
public:
    enum class Flag { Default = 0, Stateless = 1 };
    explicit QStringEncoder(const char *name, Flag = Flag::Default)
        : m_codec(QTextCodec::codecForName(name))
    {}
    bool isValid() const noexcept { return m_codec != nullptr; }
    QByteArray encode(QStringView text) const
    {
        return m_codec->fromUnicode(text.data(), int(text.size()));
    }

private:
    QTextCodec *m_codec;
};

#endif
