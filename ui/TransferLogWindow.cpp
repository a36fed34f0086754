#include "TransferLogWindow.h"

#include "FailureTexts.h"
#include "FileDialogs.h"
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
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {

QFont logFont()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont);
}

} // namespace

TransferLogWindow::TransferLogWindow(const printing::TransferLog &log, QWidget *parent)
    : QWidget(parent, Qt::Window), m_log(log)
{
    setObjectName(QStringLiteral("LogWindow"));
    setWindowTitle(window::text::logCaption());

    m_heading = new QLabel(window::text::logPrints().arg(printing::TransferLog::MaxPrints), this);
    m_prints = new QListWidget(this);
    m_prints->setObjectName(QStringLiteral("LogPrints"));
    m_prints->setFont(logFont());
    m_prints->setUniformItemSizes(true);

    m_rows = new PrintRowsModel(this);
    m_lines = new QTableView(this);
    m_lines->setObjectName(QStringLiteral("LogLines"));
    m_lines->setModel(m_rows);
    m_lines->setFont(logFont());
    m_lines->setWordWrap(false);
    m_lines->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lines->verticalHeader()->hide();
    // Fixed row heights and column widths: nothing is measured over all rows.
    m_lines->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    const QFontMetricsF metrics(logFont());
    m_lines->verticalHeader()->setDefaultSectionSize(int(std::ceil(metrics.height())) + 4);
    // The text form's widths, and its gap for the margins.
    int column = 0;
    for (const int characters : printing::transferlog::ColumnWidths) {
        const qreal width = metrics.horizontalAdvance(
            QString(characters + printing::transferlog::ColumnGap, QLatin1Char('0')));
        m_lines->setColumnWidth(column++, int(std::ceil(width)));
    }
    m_lines->horizontalHeader()->setStretchLastSection(true);

    m_details = new QPlainTextEdit(this);
    m_details->setObjectName(QStringLiteral("LogDetails"));
    m_details->setReadOnly(true);
    m_details->setFont(logFont());
    m_details->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_prints);
    split->addWidget(m_lines);
    split->addWidget(m_details);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    split->setStretchFactor(2, 2);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("LogNote"));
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

    resize(int(metrics.horizontalAdvance(QString(118, QLatin1Char('0')))), 640);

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

void TransferLogWindow::showEvent(QShowEvent *event)
{
    if (m_stale)
        refresh();
    QWidget::showEvent(event);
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
