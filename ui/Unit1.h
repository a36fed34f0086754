#pragma once

// The window keeps the names of its original design; what each stands for:
//   Form1              this window, of class TForm1
//   Label1             «В строке не более 18 символов»
//   Memo1              the specimen editor, a TMemo (SpecimenEditor.h)
//   ComboBox1          the port field, a TComboBox (PortField.h)
//   Button1            «Печать»: the print, Button1Click
//   Button2            «Выход», Button2Click
//   StatusBar1         two panels: 0 the port, 1 the last message
//   N1                 the menu «Образец чека»: N2 «Загрузить» (N2Click), N3 «Сохранить» (N3Click)
//   N4                 «Журнал обмена…» on the menu bar: the transfer log's window (N4Click)
//   F1                 the operator's manual in the system's browser (openManual)
//   OpenDialog1        the file dialog of N2; SaveDialog1 that of N3
//   CommPortDriver1    the serial port, a TCommPortDriver (serial/CommPortDriver.h)
//   kodirowka          the register's character translation (printing/Kodirowka.h)

#include "CommPortDriver.h"
#include "PrintCommand.h"
#include "QtGuiCompat.h"
#include "TransferLog.h"

#include <QMainWindow>
#include <QMargins>
#include <QSize>

#include <cstdint>

class QAction;
class QFileDialog;
class FittingLabel;
class QMenu;
class QPushButton;
class QStatusBar;
class PrintInProgress;
class TComboBox;
class TMemo;
class TransferLogWindow;

// The program's window: the specimen editor, the port field, print and exit, the status bar,
// the menu for specimen files, and the transfer log's window.
class TForm1 : public QMainWindow, private printing::PrintReporter
{
    Q_OBJECT

public:
    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    static constexpr QSize OuterSize{417, 437};
    // Used until the window system tells the real frame: a classic frame with its caption.
    static constexpr QMargins AssumedFrame{4, 26, 4, 4};
    static constexpr QSize ClientSize = OuterSize.shrunkBy(AssumedFrame);

    static QString initialSpecimen();
    static std::uint8_t kodirowka(std::uint8_t byte);

    QString statusPanel(int panel) const;
    const printing::TransferLog &transferLog() const { return m_log; }

public slots:
    void Button1Click();
    void Button2Click();
    void ComboBox1Change();
    void Memo1Change();
    void N2Click();
    void N3Click();
    void N4Click();
    void openManual();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message,
                     qtcompat::NativeEventResult *result) override;
    void showEvent(QShowEvent *event) override;

private:
    void FormClose();

    void createParts();
    void createMenu();
    void createStatusBar();
    QFileDialog *fileDialog(QFileDialog *&dialog, const char *name, int acceptMode);
    void fitToFrame();
    QMargins frame() const;
    void placeOnScreen();
    bool runFileDialog(QFileDialog *dialog, QString &lastName);
    void showFileError(const QString &message);
    void showPort(const QString &name);

    // How the print command shows itself in this window.
    void setStatusPanel(int panel, const QString &text) override;
    void showLineLimitError(const QString &text) override;
    void progress(int line, int lines, printing::Waiting waiting) override;
    bool endWaiting() override;

    FittingLabel *Label1 = nullptr;
    TMemo *Memo1 = nullptr;
    TComboBox *ComboBox1 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button2 = nullptr;
    QStatusBar *StatusBar1 = nullptr;
    FittingLabel *m_panels[2] = {nullptr, nullptr};
    QMenu *N1 = nullptr;
    QAction *N2 = nullptr;
    QAction *N3 = nullptr;
    QAction *N4 = nullptr;
    QFileDialog *OpenDialog1 = nullptr;
    QFileDialog *SaveDialog1 = nullptr;
    QString m_lastOpenName = QStringLiteral("*.chek"); // offered when the dialog opens again
    QString m_lastSaveName = QStringLiteral("*.chek");
    QString m_lastFolder; // where a file was last chosen: both dialogs open there
    TCommPortDriver CommPortDriver1;
    printing::TransferLog m_log;
    TransferLogWindow *m_logWindow = nullptr; // made when first opened
    PrintInProgress *m_printing = nullptr;    // while a print runs
    bool m_placed = false;                    // centred at the first show
    bool m_fittedToFrame = false;             // sized to the window manager's frame
};
