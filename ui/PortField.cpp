#include "PortField.h"

#include "SystemPorts.h"

#include <QCompleter>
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
        for (const serial::SystemPort &port : serial::systemPorts()) {
            if (findText(port.name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
                continue;
            addItem(port.name);
            setItemData(count() - 1, port.description, Qt::ToolTipRole);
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
