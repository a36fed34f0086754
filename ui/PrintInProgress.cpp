#include "PrintInProgress.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QKeyEvent>

PrintInProgress::PrintInProgress(PrintInProgress *&current) : m_current(current)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
    m_current = this;
}

PrintInProgress::~PrintInProgress()
{
    handlePending();
    m_current = nullptr;
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
}

bool PrintInProgress::escapePressed()
{
    handlePending();
    if (m_escapes == 0)
        return false;
    --m_escapes;
    return true;
}

// On Windows input waits in the thread's message queue until it is read, and a pass of the
// event loop only moves it into Qt's own queue, which the next pass delivers. So passes go on
// until two in a row find nothing new: only then has every input come through the filter. (A
// pass right after an event loop was told to exit returns at once, having read nothing.) A
// few at most, in case something keeps posting.
void PrintInProgress::handlePending()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    int idle = 0;
    for (int pass = 0; dispatcher && pass < 16 && idle < 2; ++pass)
        idle = dispatcher->processEvents(QEventLoop::AllEvents) ? 0 : idle + 1;
}

bool PrintInProgress::eventFilter(QObject *, QEvent *event)
{
    if (QApplication::activeModalWidget())
        return false; // the line-limit dialog takes its OK
    switch (event->type()) {
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
            ++m_escapes;
        return true;
    }
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}
