#include "Unit1.h"

#include "DesignFont.h"
#include "FailureTexts.h"
#include "FileDialogs.h"
#include "FittingLabel.h"
#include "FrameExtents.h"
#include "Kodirowka.h"
#include "ManualFile.h"
#include "Messages.h"
#include "PortField.h"
#include "PrintInProgress.h"
#include "SpecimenEditor.h"
#include "SpecimenFile.h"
#include "SpecimenText.h"
#include "TransferLogWindow.h"
#include "WindowTexts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>
#include <QWindow>

#include <algorithm>

namespace {

// The text of a loaded file. One in UTF-8 with Russian letters would show them garbled: the
// user may have it taken as UTF-8; by default its bytes are taken as they are.
QString specimenTextOf(const QString &path, const QByteArray &bytes, QWidget *parent)
{
    // Holds a value only when the question is to be asked; without one no box appears and the
    // bytes are taken as they are.
    const std::optional<QString> utf8 = specimen::fromUtf8CyrillicBytes(bytes);
    if (utf8) {
        QMessageBox box(QMessageBox::Question, window::text::questionCaption(),
                        window::text::utf8File(QDir::toNativeSeparators(path)),
                        QMessageBox::Yes | QMessageBox::No, parent);
        box.setObjectName(QStringLiteral("Utf8Question"));
        box.button(QMessageBox::Yes)->setText(window::text::convertFromUtf8());
        box.button(QMessageBox::No)->setText(window::text::keepBytes());
        // No is both the default and the Escape button, so Enter, Escape or closing the box keeps
        // the bytes; only Yes returns the converted text.
        box.setDefaultButton(QMessageBox::No);
        box.setEscapeButton(QMessageBox::No);
        box.exec();
        if (box.clickedButton() == box.button(QMessageBox::Yes))
            return *utf8;
    }
    return specimen::fromFileBytes(bytes);
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_log(openFailureHint, systemReasonInRussian)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(window::text::caption());
    setFont(designFont(QFontDatabase::GeneralFont, 11));
    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);

    createParts();
    createMenu();
    createStatusBar();
    resize(ClientSize);
}

TForm1::~TForm1() = default;

QString TForm1::initialSpecimen()
{
    return window::text::initialSpecimen();
}

std::uint8_t TForm1::kodirowka(std::uint8_t byte)
{
    return printing::kodirowka(byte);
}

void TForm1::createParts()
{
    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(client);

    Label1 = new FittingLabel(window::text::lineAdvice(), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Wider and taller where the font takes more than the design's, so the advice is not cut.
    const QSize advice = Label1->sizeHint();
    Label1->setGeometry(56, 8, std::max(161, advice.width()), std::max(13, advice.height()));

    Memo1 = new TMemo(client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(24, 32, 241, 313);
    Memo1->setFont(designFont(QFontDatabase::FixedFont, 15));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setTabChangesFocus(true);
    Memo1->setAccessibleName(window::text::editorName());
    Memo1->setAccessibleDescription(window::text::editorDescription());
    Memo1->setSpecimenText(initialSpecimen());
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TForm1::Memo1Change);

    ComboBox1 = new TComboBox(client);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(288, 64, 97, 21);
    ComboBox1->setMaxVisibleItems(8);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setEditText(QStringLiteral("COM1"));
    // Its text field too, which has the focus: on Linux Qt names an editable box by its text.
    QWidget *const fields[] = {ComboBox1, ComboBox1->lineEdit()};
    for (QWidget *field : fields) {
        field->setAccessibleName(window::text::portFieldName());
        field->setAccessibleDescription(window::text::portFieldDescription());
    }
    connect(ComboBox1, &QComboBox::editTextChanged, this, &TForm1::ComboBox1Change);

    Button1 = new QPushButton(window::text::printButton(), client);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(288, 104, 97, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    Button2 = new QPushButton(window::text::exitButton(), client);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(288, 320, 97, 25);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);

    Label1->setFocusPolicy(Qt::NoFocus);
    setTabOrder(Memo1, ComboBox1);
    setTabOrder(ComboBox1, Button1);
    setTabOrder(Button1, Button2);
    Memo1->setFocus();
}

void TForm1::createMenu()
{
    N1 = menuBar()->addMenu(window::text::specimenMenu());
    N1->setObjectName(QStringLiteral("N1"));
    N2 = N1->addAction(window::text::loadItem(), this, &TForm1::N2Click);
    N2->setObjectName(QStringLiteral("N2"));
    N3 = N1->addAction(window::text::saveItem(), this, &TForm1::N3Click);
    N3->setObjectName(QStringLiteral("N3"));
    // A command of the menu bar itself: the log's window is the window's only addition.
    N4 = menuBar()->addAction(window::text::logMenuItem());
    N4->setObjectName(QStringLiteral("N4"));
    N4->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    connect(N4, &QAction::triggered, this, &TForm1::N4Click);
    // F1 opens the operator's manual; it has no item of its own, so the menu bar stays as it was.
    auto *manualKey = new QAction(this);
    manualKey->setObjectName(QStringLiteral("ManualKey"));
    manualKey->setShortcut(QKeySequence(Qt::Key_F1));
    connect(manualKey, &QAction::triggered, this, &TForm1::openManual);
    addAction(manualKey);
}

void TForm1::createStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    const auto panel = [this](int number) {
        auto *label = new FittingLabel(StatusBar1);
        label->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(number));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        return label;
    };
    m_portPanel = panel(0);
    m_messagePanel = panel(1);
    // No descriptions of their own: a panel's tooltip, the reason of a failure, is its description.
    m_portPanel->setAccessibleName(window::text::portPanelName());
    m_messagePanel->setAccessibleName(window::text::messagePanelName());
    m_portPanel->setFixedWidth(50);
    // The rest of the width, whatever its text: a long one is cut and shown in the tooltip.
    m_messagePanel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    StatusBar1->addWidget(m_portPanel);
    StatusBar1->addWidget(m_messagePanel, 1);
    // 19 px, as designed, where the panels' text fits in it; taller where the font takes more.
    // Qt's status bar keeps 3 px above its panels and 2 px below them.
    StatusBar1->setFixedHeight(std::max(19, m_messagePanel->sizeHint().height() + 5));
}

QFileDialog *TForm1::fileDialog(QFileDialog *&dialog, const char *name,
                                QFileDialog::AcceptMode acceptMode)
{
    // Made when first needed: a file dialog costs more to build than the rest of the window.
    if (!dialog) {
        const bool save = acceptMode == QFileDialog::AcceptSave;
        dialog = filedialog::make(this, QLatin1String(name), acceptMode,
                                  save ? window::text::saveDialogCaption()
                                       : window::text::openDialogCaption(),
                                  window::text::fileFilter());
    }
    return dialog;
}

QString TForm1::statusPanel(int panel) const
{
    return (panel == 0 ? m_portPanel : m_messagePanel)->text();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show places the window; when it is hidden and shown again it stays where the
    // user left it.
    if (!m_placed) {
        m_placed = true;
        placeOnScreen();
    }
}

// Watches for frame events only between the first show and the first known frame. Several may come
// before the queued call runs; fitToFrame's own flag lets just one of them act.
bool TForm1::nativeEvent(const QByteArray &eventType, void *message,
                         qtcompat::NativeEventResult *result)
{
    // Read once Qt has handled the event, which makes it read the frame anew.
    if (m_placed && !m_fittedToFrame && isFrameExtentsEvent(eventType, message))
        QMetaObject::invokeMethod(this, &TForm1::fitToFrame, Qt::QueuedConnection);
    return QMainWindow::nativeEvent(eventType, message, result);
}

void TForm1::fitToFrame()
{
    // With no frame yet the flag stays unset, so the next frame event tries again.
    if (m_fittedToFrame || frame().isNull())
        return;
    m_fittedToFrame = true;
    placeOnScreen();
}

QMargins TForm1::frame() const
{
    // From the window system, not the widget's copy, which is renewed only when the window moves.
    const QWindow *window = windowHandle();
    // There is no window handle before the native window exists; empty margins then stand for a
    // frame not yet known.
    return window ? window->frameMargins() : QMargins();
}

void TForm1::placeOnScreen()
{
    // The outer size counts the frame; a window's geometry is what lies inside the frame.
    const QMargins frame = this->frame();
    // Without a frame the present size is kept. With one of 1, 30, 1, 1 the inside becomes 415 by
    // 406, so that the outside is again 417 by 437.
    const QSize inner = frame.isNull() ? size() : OuterSize.shrunkBy(frame);
    QRect outer(QPoint(), inner.grownBy(frame));
    if (const QScreen *screen = this->screen())
        outer.moveCenter(screen->availableGeometry().center());
    setGeometry(outer.marginsRemoved(frame));
}

void TForm1::setPortText(const QString &name)
{
    // The panel is 50 px, as designed, which cuts a name such as /dev/ttyUSB0.
    m_portPanel->setText(name);
    m_portPanel->setToolTip(name);
}

void TForm1::setMessageText(const QString &text)
{
    m_messagePanel->setText(text);
}

void TForm1::setMessageHint(const QString &hint)
{
    m_messagePanel->setToolTip(hint);
}

// Painted at once: the print does not return to the event loop.
void TForm1::showPort(const QString &name)
{
    setPortText(name);
    m_portPanel->repaint();
}

void TForm1::showMessage(const QString &text)
{
    setMessageText(text);
    m_messagePanel->repaint();
}

void TForm1::showLineLimitError(const QString &text)
{
    // Override cursors are a stack: the arrow lies on top while the box is open, and taking it off
    // brings back the cursor set before.
    QApplication::setOverrideCursor(Qt::ArrowCursor); // the dialog waits for the user
    QMessageBox box(QMessageBox::Critical, window::text::errorCaption(), text, QMessageBox::Ok,
                    this);
    box.setObjectName(QStringLiteral("LineLimitDialog"));
    box.exec();
    QApplication::restoreOverrideCursor();
}

void TForm1::progress(int line, int lines, printing::Waiting waiting)
{
    showMessage(printing::text::progress(line, lines, waiting));
}

bool TForm1::endWaiting()
{
    // m_printing is null when no print runs, and the answer is then false.
    return m_printing && m_printing->escapePressed();
}

void TForm1::Button1Click()
{
    TMemo::Lines lines(*Memo1);
    printLines(lines);
}

void TForm1::printLines(printing::SpecimenLines &lines)
{
    const PrintInProgress busy(m_printing);
    const auto outcome =
        printing::printReceipt(CommPortDriver1, ComboBox1->currentText(), lines, *this, &m_log);
    setMessageHint(
        outcome == printing::PrintOutcome::PortNotOpen
            ? openFailureHint(CommPortDriver1.lastOpenFailure(), CommPortDriver1.portName())
            : QString());
}

void TForm1::Button2Click()
{
    CommPortDriver1.close(); // FormClose closes it once more, which does nothing
    close();
}

void TForm1::ComboBox1Change()
{
    setPortText(ComboBox1->currentText());
    setMessageText(QString());
    setMessageHint(QString());
}

void TForm1::Memo1Change()
{
    setMessageText(window::text::editing());
    setMessageHint(QString());
}

bool TForm1::runFileDialog(QFileDialog *dialog, QString &lastName)
{
    const QString chosen = filedialog::choose(dialog, lastName, &m_lastFolder);
    if (chosen.isEmpty())
        return false;
    lastName = chosen;
    return true;
}

void TForm1::showFileError(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, window::text::errorCaption(), message, QMessageBox::Ok,
                    this);
    box.setObjectName(QStringLiteral("FileErrorDialog"));
    box.exec();
}

void TForm1::N2Click()
{
    if (!runFileDialog(fileDialog(OpenDialog1, "OpenDialog1", QFileDialog::AcceptOpen),
                       m_lastOpenName))
        return;
    const specimen::ReadResult file = specimen::readFile(m_lastOpenName);
    if (!file.ok) {
        showFileError(loadFailureText(m_lastOpenName, file));
        return;
    }
    const QString text = specimenTextOf(m_lastOpenName, file.bytes, this);
    if (text != Memo1->specimenText())
        Memo1->setSpecimenText(text);
    setMessageText(window::text::loaded());
}

// Success is told in a box and not in the status bar, whose last message stays.
void TForm1::N3Click()
{
    if (!runFileDialog(fileDialog(SaveDialog1, "SaveDialog1", QFileDialog::AcceptSave),
                       m_lastSaveName))
        return;
    const specimen::WriteResult saved =
        specimen::writeFile(m_lastSaveName, specimen::toFileBytes(Memo1->specimenText()));
    if (!saved.ok) {
        showFileError(saveFailureText(m_lastSaveName, saved));
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, window::text::messageCaption(), window::text::saved(),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("SavedMessage"));
    box.exec();
}

void TForm1::N4Click()
{
    // Made once and kept, with the main window as parent; later calls only bring it up again.
    if (!m_logWindow)
        m_logWindow = new TransferLogWindow(m_log, this);
    m_logWindow->showAndRaise();
}

void TForm1::openManual()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    const QString file = manual::find(programDir);
    if (!file.isEmpty() && QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
        return;
    QMessageBox box(QMessageBox::Warning, window::text::manualCaption(),
                    file.isEmpty() ? window::text::manualMissing(QDir::toNativeSeparators(
                                         manual::places(programDir).constFirst()))
                                   : window::text::manualNotOpened(QDir::toNativeSeparators(file)),
                    QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("ManualMessage"));
    box.exec();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // The port is closed whichever way the window is closed, by the exit button or by its caption.
    FormClose();
    QMainWindow::closeEvent(event);
}

void TForm1::FormClose()
{
    CommPortDriver1.close();
}
