#include "PortField.h"

#include "SystemPorts.h"

#include <QCompleter>
#include <QLineEdit>
#include <QSignalBlocker>

TComboBox::TComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    addItems(fixedItems());
    // While the user types, the text is completed with the first item that begins with it.
    auto *completer = new QCompleter(model(), this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    // The line edit connects its own handler here and again at every focus-in, so either may
    // run first; spellAsItem() comes to the same text and selection both ways.
    connect(completer, qOverload<const QString &>(&QCompleter::highlighted), this,
            &TComboBox::spellAsItem);
    setCompleter(completer);
}

void TComboBox::spellAsItem(const QString &item)
{
    // The line edit keeps the typed part as typed ("c" gives "cOM1"), and the combo box
    // corrects it only when focus leaves. The port is called as the item is spelt, so the
    // whole text takes that spelling at once; the completed part stays selected.
    QLineEdit *edit = lineEdit();
    const int typed = edit->cursorPosition();
    if (!item.startsWith(QStringView(edit->text()).left(typed), Qt::CaseInsensitive))
        return;
    if (edit->text() != item)
        edit->setText(item);
    edit->setSelection(int(item.size()), typed - int(item.size())); // cursor after the typed part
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
