#pragma once

#include "LineList.h"
#include "PrintCommand.h"

#include <QByteArrayList>
#include <QMetaType>
#include <QStringList>

#include <functional>

// For data tables of outcomes (Qt 5 needs it said).
Q_DECLARE_METATYPE(printing::PrintOutcome)

// The program's list of lines, counting how far the print command read.
class ListLines : public printing::LineList
{
public:
    explicit ListLines(QByteArrayList lines) : LineList(std::move(lines)) {}
    explicit ListLines(LineList lines) : LineList(std::move(lines)) {}
    static ListLines fromText(const QStringList &lines)
    {
        return ListLines(LineList::fromText(lines));
    }
    static ListLines repeated(int count, const QByteArray &line)
    {
        return ListLines(LineList::repeated(count, line));
    }
    QByteArray line(int index) override
    {
        ++linesRead;
        if (onRead)
            onRead(index);
        return LineList::line(index);
    }
    int linesRead = 0;
    std::function<void(int index)> onRead; // runs as the command reads a line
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
