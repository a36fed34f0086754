#pragma once

#include <QComboBox>

// The port field: the eleven COM names, then the serial devices the system reports now.
class TComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit TComboBox(QWidget *parent = nullptr);
    static QStringList fixedItems();
    void refreshDevices();

protected:
    void showPopup() override;

private:
    void spellAsItem(const QString &item);
};
