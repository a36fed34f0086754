#include "PortField.h"

#include <QCompleter>
#include <QSerialPortInfo>
#include <QSignalBlocker>

TComboBox::TComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    addItems(fixedItems());
    // While the user types, the text is completed with the first item that begins with it.
    auto *completer = new QCompleter(model(), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    setCompleter(completer);
}

QStringList TComboBox::fixedItems()
{
    QStringList items;
    for (int i = 1; i <= 11; ++i)
        items << QStringLiteral("COM%1").arg(i);
    return items;
}

void TComboBox::refreshDevices()
{
    const QString typed = currentText();
    const int fixed = int(fixedItems().size());
    {
        // Rebuilding the list is no change of the field's text.
        const QSignalBlocker blocker(this);
        while (count() > fixed)
            removeItem(count() - 1);
        for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
            const QString device = info.systemLocation();
            if (findText(device, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
                continue;
            addItem(device);
            QStringList about;
            if (!info.manufacturer().isEmpty())
                about << info.manufacturer();
            if (!info.description().isEmpty())
                about << info.description();
            setItemData(count() - 1, about.join(QStringLiteral(" — ")), Qt::ToolTipRole);
        }
        if (currentText() != typed)
            setEditText(typed);
    }
}

void TComboBox::showPopup()
{
    refreshDevices();
    QComboBox::showPopup();
}
