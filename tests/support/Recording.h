#pragma once

#include "Cp1251.h"
#include "PrintCommand.h"

#include <QByteArrayList>
#include <QMetaType>
#include <QStringList>

#include <functional>

// For data tables of outcomes (Qt 5 needs it said).
Q_DECLARE_METATYPE(printing::PrintOutcome)

// The specimen as a plain list of lines, counting how far the print command read.
class ListLines : public printing::SpecimenLines
{
public:
    explicit ListLines(QByteArrayList lines) : m_lines(std::move(lines)) {}
    static ListLines fromText(const QStringList &lines)
    {
        QByteArrayList bytes;
        for (const QString &line : lines)
            bytes << cp1251::encode(line);
        return ListLines(bytes);
    }
    static ListLines repeated(int count, const QByteArray &line)
    {
        QByteArrayList lines;
        for (int i = 0; i < count; ++i)
            lines << line;
        return ListLines(lines);
    }
    int count() override { return int(m_lines.size()); }
    QByteArray line(int index) override
    {
        ++linesRead;
        if (onRead)
            onRead(index);
        return m_lines.at(index);
    }
    int linesRead = 0;
    std::function<void(int index)> onRead; // runs as the command reads a line

private:
    QByteArrayList m_lines;
};

// Records what the print command shows, in order.
class RecordingReporter : public printing::PrintReporter
{
public:
    void showPort(const QString &name) override
    {
        port = name;
        history << QStringLiteral("port:") + name;
    }
    void showMessage(const QString &text) override
    {
        message = text;
        history << QStringLiteral("message:") + text;
    }
    void showLineLimitError(const QString &text) override
    {
        dialogs << text;
        if (onDialog)
            onDialog();
    }
    void progress(int line, int lines, printing::Waiting waiting) override
    {
        lastProgress = {line, lines};
        lastWaiting = waiting;
        if (onProgress)
            onProgress(line, lines);
    }

    QString port;
    QString message;
    QStringList history;
    QStringList dialogs;
    std::pair<int, int> lastProgress{0, 0};
    printing::Waiting lastWaiting = printing::Waiting::Answers;
    std::function<void()> onDialog; // runs while the "dialog" is up
    std::function<void(int line, int lines)> onProgress;
};
