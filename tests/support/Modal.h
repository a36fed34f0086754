#pragma once

#include <QString>

#include <functional>

class QWidget;

// How long an answer armed for a dialog waits for it: 5 s, unless the test program sets
// another.
extern int modalTimeoutMs;

// The one way the tests answer a modal dialog: action runs on it from inside its exec(), once
// it is shown. Armed before the dialog opens, for the next modal dialog (any name empty) or
// the next one of that object name; if none comes within timeoutMs, nothing runs.
void onModal(const QString &name, std::function<void(QWidget *)> action,
             int timeoutMs = modalTimeoutMs);

inline void onNextModal(std::function<void(QWidget *)> action, int timeoutMs = modalTimeoutMs)
{
    onModal(QString(), std::move(action), timeoutMs);
}

// Closes a dialog with its plain answer: OK on a message box that has it, otherwise as
// cancelled.
void dismiss(QWidget *dialog);
