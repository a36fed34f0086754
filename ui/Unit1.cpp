#include "Unit1.h"

#include "FileDialogs.h"
#include "Kodirowka.h"
#include "Messages.h"
#include "PortField.h"
#include "SpecimenEditor.h"
#include "SpecimenFile.h"
#include "SpecimenText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QWindow>

#include <algorithm>

#if QT_CONFIG(xcb)
#include <QGuiApplication>
#include <xcb/xcb.h>

#include <cstdlib>
#endif

namespace {

const QString EditingText = QStringLiteral("Чек редактируется...");
const QString LoadedText = QStringLiteral("Загружен новый чек.");
const QString SavedText = QStringLiteral("Файл  сохранен.");
const QString FileFilter = QStringLiteral("Образец чека (*.chek)");

#ifdef Q_OS_WIN
// Every character that a specimen line can show, as the editor shows it; but the soft hyphen
// and the C1 control that 0x98 stands for, which no font gives an advance.
QString shownCharacters()
{
    QString chars;
    for (int b = 0; b < 256; ++b) {
        const QChar c = specimen::charForByte(std::uint8_t(b));
        if (b != '\r' && b != '\n' && c.category() != QChar::Other_Control &&
            c.category() != QChar::Other_Format)
            chars += c;
    }
    return chars;
}

// Whether the font, with whatever stands in for its missing characters, gives each of them
// the same advance.
bool evenAdvances(const QFont &font, const QString &chars)
{
    const QFontMetricsF metrics(font);
    const qreal column = metrics.horizontalAdvance(QLatin1Char('0'));
    return std::all_of(chars.begin(), chars.end(), [&](QChar c) {
        return qFuzzyCompare(metrics.horizontalAdvance(c), column);
    });
}

// The design's fonts where this system draws them, otherwise the nearest: for the window
// Microsoft Sans Serif, the TrueType heir of the bitmap MS Sans Serif, then the system's own;
// for the editor the first fixed-pitch font that shows every character of a specimen at one
// advance. Fixedsys, a bitmap font, lacks some of them (the control pictures, and Cyrillic
// where it is not the Russian one); so do the other fixed-pitch fonts of some systems, and
// then the editor takes the first that is even at least for the text of a receipt.
QFont windowsDesignFont(bool fixed, int pixelSize)
{
    const QStringList preferred =
        fixed
            ? QStringList{QStringLiteral("Fixedsys"), QStringLiteral("Consolas"),
                          QStringLiteral("Lucida Console"), QStringLiteral("Courier New")}
            : QStringList{QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif")};
    const auto font = [pixelSize](const QString &family) {
        QFont f(family);
        f.setPixelSize(pixelSize);
        return f;
    };
    // Asking for a family that is not installed gives whatever GDI maps it to; one without
    // Cyrillic would leave every Russian text to a stand-in.
    const auto drawn = [](const QFont &f) {
        return QFontInfo(f).family().compare(f.family(), Qt::CaseInsensitive) == 0 &&
               QFontDatabase::writingSystems(f.family()).contains(QFontDatabase::Cyrillic);
    };
    if (!fixed) {
        for (const QString &family : preferred) {
            if (drawn(font(family)))
                return font(family);
        }
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        system.setPixelSize(pixelSize);
        return system;
    }
    QStringList candidates = preferred;
    for (const QString &family : QFontDatabase::families()) {
        if (QFontDatabase::isFixedPitch(family) && !candidates.contains(family))
            candidates << family;
    }
    static const QString everything = shownCharacters();
    QString receiptText = QStringLiteral("ЁёАЯая");
    for (char16_t c = 0x20; c < 0x7F; ++c)
        receiptText += QChar(c);
    QString fallback;
    for (const QString &family : candidates) {
        const QFont f = font(family);
        if (!drawn(f))
            continue;
        if (evenAdvances(f, everything))
            return f;
        if (fallback.isEmpty() && evenAdvances(f, receiptText))
            fallback = family;
    }
    QFont f =
        fallback.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : font(fallback);
    f.setPixelSize(pixelSize);
    return f;
}
#endif

#ifndef Q_OS_WIN
// Whether the characters the editor shows in columns are as wide as the digit 0: Latin,
// Cyrillic and the pictures of control bytes. The guide after column 18 relies on it. A few of
// each kind, the widest and the narrowest, tell a proportional font and one that lacks a kind;
// measuring every one would load some 200 glyphs at each start.
bool keepsColumns(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal column = metrics.horizontalAdvance(QLatin1Char('0'));
    const QStringView sample = u"Wil. ЖЩшыгЁё\u2400\u2409\u241F\u2421";
    return std::all_of(sample.begin(), sample.end(),
                       [&](QChar c) { return metrics.horizontalAdvance(c) == column; });
}

// The editor's font as it is, or in the first installed fixed-pitch family that keeps the
// columns where it does not: under a Chinese or Japanese locale fontconfig's monospace is a CJK
// font whose Latin letters are proportional, and the pictures of control bytes come from
// whichever font has them. Whole-pixel advances keep each column on the pixel grid, as the
// design's bitmap font did, and let a picture of nearly the same width line up: with the
// usual slight hinting DejaVu Sans Mono is 9.016 px wide at 15 px, the pictures 9 px.
QFont keepingColumns(QFont font)
{
    font.setHintingPreference(QFont::PreferFullHinting);
    if (keepsColumns(font))
        return font;
    for (const QString &family : QFontDatabase::families()) {
        QFont candidate = font;
        candidate.setFamilies({family});
        if (QFontDatabase::isFixedPitch(family) && keepsColumns(candidate))
            return candidate;
    }
    return font;
}
#endif

// Says what a name refers to when it is not a file.
QString notAFileText(specimen::FileKind kind)
{
    switch (kind) {
    case specimen::FileKind::Directory:
        return QStringLiteral("это папка, а не файл");
    case specimen::FileKind::Fifo:
        return QStringLiteral("это именованный канал (FIFO), а не файл");
    case specimen::FileKind::Socket:
        return QStringLiteral("это сокет, а не файл");
    case specimen::FileKind::Device:
        return QStringLiteral("это устройство, а не файл");
    case specimen::FileKind::Regular:
    case specimen::FileKind::Other:
        break;
    }
    return QStringLiteral("это не обычный файл");
}

QString loadFailureText(const QString &path, const specimen::ReadResult &file)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (file.kind != specimen::FileKind::Regular)
        return QStringLiteral("Файл %1 не загружен: %2.").arg(shown, notAFileText(file.kind));
    if (file.tooLarge)
        return QStringLiteral("Файл %1 не загружен: он больше %2 КиБ, а образец чека не может "
                              "быть больше.")
            .arg(shown)
            .arg(specimen::MaxFileSize / 1024);
    return QStringLiteral("Не удалось прочитать файл %1:\n%2").arg(shown, file.error);
}

QString saveFailureText(const QString &path, const specimen::WriteResult &saved)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (saved.kind != specimen::FileKind::Regular)
        return QStringLiteral("Файл %1 не сохранен: %2. Он оставлен как был.")
            .arg(shown, notAFileText(saved.kind));
    QString text = QStringLiteral("Не удалось сохранить файл %1:\n%2").arg(shown, saved.error);
    if (saved.oldContentLost)
        text += QStringLiteral("\nПрежнее содержимое файла восстановить не удалось.");
    return text;
}

// The window's design names the Windows fonts "MS Sans Serif" and "Fixedsys". Elsewhere they
// are as good as never installed, and asking the font database for a missing family makes it
// search every font, which would cost more than the rest of the start-up: there the
// system's own sans-serif and fixed-pitch fonts stand in, at the same pixel sizes.
QFont designFont(QFontDatabase::SystemFont kind, int pixelSize)
{
    const bool fixed = kind == QFontDatabase::FixedFont;
#ifdef Q_OS_WIN
    QFont font = windowsDesignFont(fixed, pixelSize);
#else
    QFont font = QFontDatabase::systemFont(kind);
#endif
    font.setPixelSize(pixelSize);
    if (fixed) {
        font.setFixedPitch(true);
        // A fixed-pitch font needs no shaping or kerning; without them laying out a large
        // specimen, which counting its lines needs, is several times faster.
        font.setKerning(false);
        font.setStyleStrategy(QFont::PreferNoShaping);
    }
#ifndef Q_OS_WIN
    if (fixed)
        font = keepingColumns(font); // measured as the editor will use it
#endif
    return font;
}

// While a print runs the window takes no input, but keeps repainting what changes and shows
// a wait cursor. Input that came meanwhile is dropped, not handled after the print.
class PrintInProgress : public QObject
{
public:
    PrintInProgress()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        qApp->installEventFilter(this);
    }
    ~PrintInProgress() override
    {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        qApp->removeEventFilter(this);
        QApplication::restoreOverrideCursor();
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (QApplication::activeModalWidget())
            return false; // the line-limit dialog takes its OK
        switch (event->type()) {
        case QEvent::KeyPress:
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
};

// Whether a native event says that the window manager has told the frame it put around the
// window. An X11 window manager sets _NET_FRAME_EXTENTS only after the window is mapped, and as
// the window keeps its place no event of Qt's follows.
bool isFrameExtentsEvent(const QByteArray &eventType, const void *message)
{
#if QT_CONFIG(xcb)
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    static const xcb_atom_t frameExtents = [] {
        const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (!x11)
            return xcb_atom_t(XCB_ATOM_NONE);
        static constexpr char name[] = "_NET_FRAME_EXTENTS";
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            x11->connection(), xcb_intern_atom(x11->connection(), 0, sizeof name - 1, name),
            nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }();
    return frameExtents != XCB_ATOM_NONE &&
           reinterpret_cast<const xcb_property_notify_event_t *>(event)->atom == frameExtents;
#else
    Q_UNUSED(eventType);
    Q_UNUSED(message);
    return false;
#endif
}

// The cause of a failed open, as the serial layer found it.
QString openFailureCause(const OpenFailure &failure)
{
    switch (failure.kind) {
    case OpenFailure::NoName:
        return QStringLiteral("Имя порта не задано.");
    case OpenFailure::NoSuchDevice:
        return QStringLiteral("Такого порта нет.");
    case OpenFailure::Busy:
        return (failure.holderPid > 0 ? QStringLiteral("Порт занят другой программой (процесс %1).")
                                            .arg(failure.holderPid)
                                      : QStringLiteral("Порт занят другой программой.")) +
               QStringLiteral(" Закройте её и нажмите «Печать» снова.");
    case OpenFailure::AccessDenied:
        return QStringLiteral("Нет прав на открытие порта.");
    case OpenFailure::NotSerial:
        return QStringLiteral("Это не последовательный порт.");
    case OpenFailure::Refused:
        return QStringLiteral("Это терминал или консоль системы, а не линия к ККМ: чек туда не "
                              "отправляется.");
    case OpenFailure::None:
    case OpenFailure::Other:
        break;
    }
    return QStringLiteral("Порт не открылся.");
}

// What to check, in the names and rights of this system.
QString systemPortAdvice(OpenFailure::Kind kind)
{
    switch (kind) {
    case OpenFailure::NoSuchDevice:
    case OpenFailure::NotSerial:
    case OpenFailure::Refused:
#ifdef Q_OS_LINUX
        return QStringLiteral("Проверьте имя порта: COM1 - это /dev/ttyS0, адаптер USB - например "
                              "/dev/ttyUSB0.");
#elif defined(Q_OS_WIN)
        return QStringLiteral("Проверьте имя порта: COM1, COM2 и так далее. Номер порта "
                              "адаптера USB виден в Диспетчере устройств, в разделе «Порты (COM "
                              "и LPT)».");
#else
        return QStringLiteral("Проверьте имя порта: COM1, COM2 и так далее.");
#endif
    case OpenFailure::AccessDenied:
#ifdef Q_OS_LINUX
        return QStringLiteral("Добавьте пользователя в группу dialout (sudo usermod -aG dialout "
                              "$USER) и войдите в систему заново.");
#else
        return QString();
#endif
    default:
        return QString();
    }
}

// "СОМ1" copied from the program's own messages looks just like COM1, but names no port.
QString cyrillicNameHint(const QString &portName)
{
    static const QString cyrillic = QStringLiteral("АВСЕНКМОРТХаесорху");
    static const QString latin = QStringLiteral("ABCEHKMOPTXaecopxy");
    bool any = false;
    bool lookalikes = true;
    QString typed;
    for (const QChar c : portName) {
        if (c.script() != QChar::Script_Cyrillic) {
            typed += c;
            continue;
        }
        any = true;
        const qsizetype i = cyrillic.indexOf(c);
        lookalikes = lookalikes && i >= 0;
        typed += i >= 0 ? latin.at(i) : c;
    }
    if (!any)
        return QString();
    return lookalikes ? QStringLiteral("В имени порта есть русские буквы. Наберите его латинскими "
                                       "буквами: %1.")
                            .arg(typed)
                      : QStringLiteral("В имени порта есть русские буквы. Наберите его латинскими "
                                       "буквами.");
}

// The system's words, in Russian where we know them: without a Russian locale the C library
// and Qt Serial Port speak English.
QString russianSystemReason(const QString &reason)
{
    static const QHash<QString, QString> known{
        {QStringLiteral("No such file or directory"),
         QStringLiteral("Нет такого файла или каталога")},
        {QStringLiteral("Permission denied"), QStringLiteral("Отказано в доступе")},
        {QStringLiteral("Operation not permitted"), QStringLiteral("Операция не позволена")},
        {QStringLiteral("Device or resource busy"), QStringLiteral("Устройство или ресурс занято")},
        {QStringLiteral("File name too long"), QStringLiteral("Слишком длинное имя файла")},
        {QStringLiteral("Not a directory"), QStringLiteral("Это не каталог")},
        {QStringLiteral("Is a directory"), QStringLiteral("Это каталог")},
        {QStringLiteral("Too many levels of symbolic links"),
         QStringLiteral("Слишком много уровней символьных ссылок")},
        {QStringLiteral("Inappropriate ioctl for device"),
         QStringLiteral("Неприменимый к данному устройству ioctl")},
        {QStringLiteral("Input/output error"), QStringLiteral("Ошибка ввода/вывода")},
        {QStringLiteral("No such device"), QStringLiteral("Нет такого устройства")},
        {QStringLiteral("No such device or address"),
         QStringLiteral("Нет такого устройства или адреса")},
        {QStringLiteral("Read-only file system"),
         QStringLiteral("Файловая система доступна только для чтения")},
        {QStringLiteral("Too many open files"), QStringLiteral("Слишком много открытых файлов")},
        {QStringLiteral("Permission error while creating lock file"),
         QStringLiteral("Ошибка доступа при создании файла блокировки")},
        {QStringLiteral("Permission error while locking the device"),
         QStringLiteral("Ошибка доступа в процессе блокировки устройства")},
    };
    const QString said = reason.trimmed();
    return known.value(said, said);
}

QString openFailureHint(const OpenFailure &failure, const QString &portName)
{
    QStringList hint{openFailureCause(failure)};
    hint << cyrillicNameHint(portName) << systemPortAdvice(failure.kind);
    QString said = russianSystemReason(failure.reason);
    if (!said.isEmpty()) {
        if (!said.endsWith(QLatin1Char('.')))
            said += QLatin1Char('.');
        hint << QStringLiteral("Система сообщает: %1").arg(said);
    }
    hint.removeAll(QString());
    return hint.join(QLatin1Char('\n'));
}

} // namespace

TForm1::TForm1(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ЗЕЛТИС - ПЕЧАТЬ"));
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
    return QStringLiteral("  ООО \"ОБРАЗЕЦ\"\n"
                          "  МАГ.ПРОДУКТЫ\n"
                          "  1          =1.11\n"
                          "ИТОГ         =1.11\n"
                          "#0004     КАССИР 1\n"
                          "07-10-08     12:00\n"
                          "ИНН   123456789000\n"
                          "ККМ С [\\  00123456  \n"
                          "     СПАСИБО\n"
                          "\n"
                          "\n");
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

    Label1 = new QLabel(QStringLiteral("В строке не более 18 символов"), client);
    Label1->setObjectName(QStringLiteral("Label1"));
    // Wider when the fallback font is wider than the original one, so the advice is not cut.
    Label1->setGeometry(56, 8, std::max(161, Label1->sizeHint().width()), 13);

    Memo1 = new TMemo(client);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(24, 32, 241, 313);
    Memo1->setFont(designFont(QFontDatabase::FixedFont, 15));
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Memo1->setTabChangesFocus(true);
    Memo1->setSpecimenText(initialSpecimen());
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TForm1::Memo1Change);

    ComboBox1 = new TComboBox(client);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(288, 64, 97, 21);
    ComboBox1->setMaxVisibleItems(8);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setEditText(QStringLiteral("COM1"));
    connect(ComboBox1, &QComboBox::editTextChanged, this, &TForm1::ComboBox1Change);

    Button1 = new QPushButton(QStringLiteral("Печать"), client);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(288, 104, 97, 25);
    connect(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);

    Button2 = new QPushButton(QStringLiteral("Выход"), client);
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
    N1 = menuBar()->addMenu(QStringLiteral("Образец чека"));
    N1->setObjectName(QStringLiteral("N1"));
    N2 = N1->addAction(QStringLiteral("Загрузить"), this, &TForm1::N2Click);
    N2->setObjectName(QStringLiteral("N2"));
    N3 = N1->addAction(QStringLiteral("Сохранить"), this, &TForm1::N3Click);
    N3->setObjectName(QStringLiteral("N3"));
}

void TForm1::createStatusBar()
{
    StatusBar1 = statusBar();
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(true);
    StatusBar1->setFixedHeight(19);
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new QLabel(StatusBar1);
        m_panels[i]->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        m_panels[i]->setFrameShape(QFrame::Panel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
    }
    m_panels[0]->setFixedWidth(50);
    StatusBar1->addWidget(m_panels[0]);
    StatusBar1->addWidget(m_panels[1], 1);
}

QFileDialog *TForm1::fileDialog(QFileDialog *&dialog, const char *name, int acceptMode)
{
    // Made when first needed: a file dialog costs more to build than the rest of the window.
    if (!dialog) {
        dialog = new QFileDialog(this);
        dialog->setObjectName(QLatin1String(name));
        dialog->setAcceptMode(QFileDialog::AcceptMode(acceptMode));
        // Qt's own dialog has these captions of itself; a dialog of the desktop has none.
        dialog->setWindowTitle(acceptMode == QFileDialog::AcceptSave
                                   ? QStringLiteral("Сохранить как")
                                   : QStringLiteral("Открыть"));
        dialog->setFileMode(QFileDialog::AnyFile); // no check that the file exists
        dialog->setNameFilter(FileFilter);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
        dialog->setDefaultSuffix(QString());
        filedialog::prepare(dialog);
    }
    return dialog;
}

QString TForm1::statusPanel(int panel) const
{
    return m_panels[panel]->text();
}

void TForm1::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        placeOnScreen();
    }
}

bool TForm1::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    // Read once Qt has handled the event, which makes it read the frame anew.
    if (m_placed && !m_fittedToFrame && isFrameExtentsEvent(eventType, message))
        QMetaObject::invokeMethod(this, &TForm1::fitToFrame, Qt::QueuedConnection);
    return QMainWindow::nativeEvent(eventType, message, result);
}

void TForm1::fitToFrame()
{
    if (m_fittedToFrame || frame().isNull())
        return;
    m_fittedToFrame = true;
    placeOnScreen();
}

QMargins TForm1::frame() const
{
    // From the window system, not the widget's copy, which is renewed only when the window moves.
    const QWindow *window = windowHandle();
    return window ? window->frameMargins() : QMargins();
}

void TForm1::placeOnScreen()
{
    // The outer size counts the frame; a window's geometry is what lies inside the frame.
    const QMargins frame = this->frame();
    const QSize inner = frame.isNull() ? size() : OuterSize.shrunkBy(frame);
    QRect outer(QPoint(), inner.grownBy(frame));
    if (const QScreen *screen = this->screen())
        outer.moveCenter(screen->availableGeometry().center());
    setGeometry(outer.marginsRemoved(frame));
}

void TForm1::showPort(const QString &name)
{
    // The panel is 50 px, as designed, which cuts a name such as /dev/ttyUSB0.
    m_panels[0]->setText(name);
    m_panels[0]->setToolTip(name);
}

void TForm1::setStatusPanel(int panel, const QString &text)
{
    if (panel == 0)
        showPort(text);
    else
        m_panels[panel]->setText(text);
    m_panels[panel]->repaint(); // the print does not return to the event loop
}

void TForm1::showLineLimitError(const QString &text)
{
    QApplication::setOverrideCursor(Qt::ArrowCursor); // the dialog waits for the user
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("LineLimitDialog"));
    box.exec();
    QApplication::restoreOverrideCursor();
}

void TForm1::progress(int line, int lines)
{
    setStatusPanel(1, printing::text::progress(line, lines));
}

void TForm1::Button1Click()
{
    const PrintInProgress busy;
    TMemo::Lines lines(*Memo1);
    const auto outcome =
        printing::printReceipt(CommPortDriver1, ComboBox1->currentText(), lines, *this);
    m_panels[1]->setToolTip(
        outcome == printing::PrintOutcome::PortNotOpen
            ? openFailureHint(CommPortDriver1.lastOpenFailure(), CommPortDriver1.portName())
            : QString());
}

void TForm1::Button2Click()
{
    CommPortDriver1.close();
    close();
}

void TForm1::ComboBox1Change()
{
    showPort(ComboBox1->currentText());
    m_panels[1]->setText(QString());
    m_panels[1]->setToolTip(QString());
}

void TForm1::Memo1Change()
{
    m_panels[1]->setText(EditingText);
    m_panels[1]->setToolTip(QString());
}

bool TForm1::runFileDialog(QFileDialog *dialog, QString &lastName)
{
    filedialog::offerName(dialog, lastName);
    const bool chosen = dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty();
    filedialog::closeLeftoverPopups();
    if (!chosen)
        return false;
    lastName = dialog->selectedFiles().constFirst();
    return true;
}

void TForm1::showFileError(const QString &message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), message, QMessageBox::Ok,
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
    const QString text = specimen::fromFileBytes(file.bytes);
    if (text != Memo1->specimenText())
        Memo1->setSpecimenText(text);
    m_panels[1]->setText(LoadedText);
}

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
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Сообщение"), SavedText, QMessageBox::Ok,
                    this);
    box.setObjectName(QStringLiteral("SavedMessage"));
    box.exec();
}

void TForm1::closeEvent(QCloseEvent *event)
{
    FormClose();
    QMainWindow::closeEvent(event);
}

void TForm1::FormClose()
{
    CommPortDriver1.close();
}
