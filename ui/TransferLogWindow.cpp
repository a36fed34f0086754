#include "TransferLogWindow.h"

#include "FailureTexts.h"
#include "FileDialogs.h"
#include "FittingLabel.h"
#include "Messages.h"
#include "PrintRowsModel.h"
#include "SpecimenFile.h"
#include "TransferLog.h"
#include "TransferLogText.h"
#include "WindowTexts.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

QFont logFont()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

// The widest of the characters a column shows, as wide as count of them: a stand-in font for
// Cyrillic capitals or the quotes may be wider than the fixed font's digits.
qreal widest(const QFontMetricsF &metrics, QStringView chars, int count)
{
    qreal widest = 0;
    for (const QChar c : chars)
        widest = std::max(widest, metrics.horizontalAdvance(c));
    return widest * count;
}

// Each column as wide as its heading, or as the most characters its field holds (as the text
// form counts them) in the widest of them.
void fitColumns(QTableView *view)
{
    const QFontMetricsF metrics(view->font());
    const QStringView digits = u"0123456789 ";
    const QStringView text = u"«»ЖЩШЮЫМWM@АБВГДЕЁЗИЙКЛНОПРСТУФХЦЧЪЬЭЯ";
    const QStringView hex = u"0123456789ABCDEF ";
    const QStringView reply = u"0123456789ABCDEF нетждалипосеEsc";
    const QStringView delay = u"0123456789 ,мс";
    using printing::transferlog::FieldWidths;
    const qreal contents[] = {
        widest(metrics, digits, FieldWidths[0]),
        widest(metrics, text, printing::MaxLineLength) +
            metrics.horizontalAdvance(QStringLiteral("«»")),
        widest(metrics, hex, FieldWidths[2]),
        widest(metrics, reply, FieldWidths[3]),
        widest(metrics, delay, FieldWidths[4]),
    };
    // The item's text margins, as Qt's styles leave them on either side, and the grid's line.
    const int margin =
        2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1) + 1;
    QHeaderView *header = view->horizontalHeader();
    for (int i = 0; i < 5; ++i) {
        const int width = int(std::ceil(contents[i])) + margin;
        view->setColumnWidth(i, std::max(width, header->sectionSizeHint(i)));
    }
}

} // namespace

TransferLogWindow::TransferLogWindow(const printing::TransferLog &log, QWidget *parent)
    : QWidget(parent, Qt::Window), m_log(log)
{
    setObjectName(QStringLiteral("LogWindow"));
    setWindowTitle(window::text::logCaption());

    m_heading = new QLabel(window::text::logPrints().arg(printing::TransferLog::MaxPrints), this);
    m_heading->setObjectName(QStringLiteral("LogHeading"));
    m_heading->setWordWrap(true); // a narrow screen keeps all of it
    m_prints = new QListWidget(this);
    m_prints->setObjectName(QStringLiteral("LogPrints"));
    m_prints->setFont(logFont());
    m_prints->setUniformItemSizes(true);
    m_prints->setAccessibleName(window::text::logPrintsName());

    m_rows = new PrintRowsModel(this);
    m_lines = new QTableView(this);
    m_lines->setObjectName(QStringLiteral("LogLines"));
    m_lines->setModel(m_rows);
    m_lines->setAccessibleName(window::text::logLinesName());
    m_lines->setAccessibleDescription(window::text::logLinesDescription());
    m_lines->setFont(logFont());
    m_lines->setWordWrap(false);
    m_lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lines->verticalHeader()->hide();
    // Fixed row heights and column widths: nothing is measured over all rows.
    m_lines->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const QFontMetricsF metrics(logFont());
    m_lines->verticalHeader()->setDefaultSectionSize(int(std::ceil(metrics.height())) + 4);
    fitColumns(m_lines);

    m_details = new QPlainTextEdit(this);
    m_details->setObjectName(QStringLiteral("LogDetails"));
    m_details->setReadOnly(true);
    m_details->setAccessibleName(window::text::logDetailsName());
    m_details->setAccessibleDescription(window::text::logDetailsDescription());
    m_details->setFont(logFont());
    m_details->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_prints);
    split->addWidget(m_lines);
    split->addWidget(m_details);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 2);

    m_note = new FittingLabel(this);
    m_note->setObjectName(QStringLiteral("LogNote"));
    // A long path is cut, and shown whole in the tooltip, instead of widening the window.
    m_note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto *saveButton = new QPushButton(window::text::logSave(), this);
    saveButton->setObjectName(QStringLiteral("LogSave"));
    auto *copyButton = new QPushButton(window::text::logCopy(), this);
    copyButton->setObjectName(QStringLiteral("LogCopy"));
    auto *closeButton = new QPushButton(window::text::logClose(), this);
    closeButton->setObjectName(QStringLiteral("LogClose"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_note, 1);
    buttons->addWidget(saveButton);
    buttons->addWidget(copyButton);
    buttons->addWidget(closeButton);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_heading);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    // As wide as the columns, if the screen has room: see showEvent.
    const int columns = m_lines->horizontalHeader()->length() + 2 * m_lines->frameWidth() +
                        style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_lines);
    const QMargins margins = layout->contentsMargins();
    resize(std::max(columns + margins.left() + margins.right(), minimumSizeHint().width()),
           std::max(int(std::ceil(metrics.height())) * 40, minimumSizeHint().height()));

    connect(m_prints, &QListWidget::currentRowChanged, this, &TransferLogWindow::showPrint);
    connect(saveButton, &QPushButton::clicked, this, &TransferLogWindow::save);
    connect(copyButton, &QPushButton::clicked, this, &TransferLogWindow::copy);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(&m_log, &printing::TransferLog::changed, this, [this] {
        m_stale = true;
        if (isVisible())
            refresh();
        else
            m_rows->setPrint(nullptr); // the print it showed may have been dropped
    });
}

void TransferLogWindow::showAndRaise()
{
    show();
    raise();
    activateWindow();
}

// Escape closes it, as it closes a dialog: as the key that its views leave unused, not as a
// shortcut, which counts only while Qt takes the window for the active one.
void TransferLogWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel)) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TransferLogWindow::showEvent(QShowEvent *event)
{
    if (m_stale)
        refresh();
    QWidget::showEvent(event);
    if (!m_placed) {
        m_placed = true;
        fitToScreen();
    }
}

// Within the screen's free area with its frame, buttons and all, and over the main window's
// middle where there is room.
void TransferLogWindow::fitToScreen()
{
    const QScreen *screen = parentWidget() ? parentWidget()->screen() : this->screen();
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    // Until the window system tells the frame, a classic one with its caption.
    const QWindow *window = windowHandle();
    const QMargins frame =
        window && !window->frameMargins().isNull() ? window->frameMargins() : QMargins(4, 26, 4, 4);
    const QSize most = room.size().shrunkBy(frame);
    QRect inner(QPoint(), size().boundedTo(most).expandedTo(minimumSizeHint().boundedTo(most)));
    inner.moveCenter(parentWidget() ? parentWidget()->frameGeometry().center() : room.center());
    QRect outer = inner.marginsAdded(frame);
    outer.moveLeft(std::clamp(outer.left(), room.left(), room.right() + 1 - outer.width()));
    outer.moveTop(std::clamp(outer.top(), room.top(), room.bottom() + 1 - outer.height()));
    setGeometry(outer.marginsRemoved(frame));
}

void TransferLogWindow::refresh()
{
    m_stale = false;
    m_prints->clear();
    for (int i = 0; i < m_log.size(); ++i) {
        const QString summary = printing::transferlog::summary(m_log.print(i));
        auto *item = new QListWidgetItem(summary, m_prints);
        item->setToolTip(summary); // cut at the list's edge where the window is narrow
    }
    if (m_log.size() > 0) {
        m_prints->setCurrentRow(0);
    } else {
        m_rows->setPrint(nullptr);
        m_details->setPlainText(printing::text::transferlog::noPrints());
    }
}

void TransferLogWindow::showPrint(int newest)
{
    if (newest < 0 || newest >= m_log.size())
        return;
    const printing::PrintRecord &print = m_log.print(newest);
    m_rows->setPrint(&print);
    const QStringList text =
        printing::transferlog::details(print) + printing::transferlog::hexDump(print);
    m_details->setPlainText(text.join(QLatin1Char('\n')));
}

void TransferLogWindow::save()
{
    if (!m_saveDialog) {
        m_saveDialog =
            filedialog::make(this, QStringLiteral("LogSaveDialog"), QFileDialog::AcceptSave,
                             window::text::logSaveCaption(), window::text::logFileFilter());
    }
    const QString when = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmm"));
    const QString offered =
        m_lastSaveName.isEmpty()
            ? window::text::logFileName(when)
            : QFileInfo(m_lastSaveName).dir().filePath(window::text::logFileName(when));
    const QString chosen = filedialog::choose(m_saveDialog, offered);
    if (chosen.isEmpty())
        return;
    m_lastSaveName = chosen;
    const specimen::WriteResult saved =
        specimen::writeFile(m_lastSaveName, m_log.fileBytes(), specimen::NoSizeLimit);
    if (!saved.ok) {
        QMessageBox box(QMessageBox::Critical, window::text::errorCaption(),
                        saveFailureText(m_lastSaveName, saved), QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("LogSaveErrorDialog"));
        box.exec();
        return;
    }
    m_note->setText(window::text::logSaved(QDir::toNativeSeparators(m_lastSaveName)));
}

void TransferLogWindow::copy()
{
    QGuiApplication::clipboard()->setText(m_log.text());
    m_note->setText(window::text::logCopied());
}
