/*
 * Answers modal dialogs by polling: a timer keeps firing inside the event loop that a dialog's
 * exec() runs, so the action can reach the dialog while exec() blocks its caller. dismiss can
 * serve as that action.
 */
#include "Modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <memory>

int modalTimeoutMs = 5000;

void onModal(const QString &name, std::function<void(QWidget *)> action, int timeoutMs)
{
    auto *timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, [=] {
        QWidget *modal = QApplication::activeModalWidget();
        const bool ready =
            modal && modal->isVisible() && (name.isEmpty() || modal->objectName() == name);
        if (!ready && clock->elapsed() < timeoutMs)
            return;
        // Stopped before action runs: action may run an event loop of its own, in which a further
        // tick would start it again.
        timer->stop();
        timer->deleteLater();
        if (ready)
            action(modal);
    });
    timer->start(20);
}

void dismiss(QWidget *dialog)
{
    auto *box = qobject_cast<QMessageBox *>(dialog);
    if (QAbstractButton *ok = box ? box->button(QMessageBox::Ok) : nullptr)
        ok->click();
    else if (auto *plain = qobject_cast<QDialog *>(dialog))
        plain->reject();
    else
        dialog->close();
}
