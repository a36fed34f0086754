/*
 * Serves one print's transfer log as a five-column table, reading the record through the pointer
 * that setPrint() keeps, so the record must stay alive until another setPrint() replaces it.
 */
#include "PrintRowsModel.h"

namespace {

QString field(const printing::transferlog::Row &row, int column)
{
    switch (column) {
    case 0:
        return row.number;
    case 1:
        return row.text;
    case 2:
        return row.bytes;
    case 3:
        return row.reply;
    // Column 4, the last; headings take the same path.
    default:
        return row.delay;
    }
}

} // namespace

void PrintRowsModel::setPrint(const printing::PrintRecord *print)
{
    beginResetModel();
    m_print = print;
    // One empty slot for each row, sized within the reset so that views never see the old count
    // with the new print; null leaves no rows.
    m_rows.assign(print ? std::size_t(printing::transferlog::rowCount(*print)) : 0, std::nullopt);
    endResetModel();
}

int PrintRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PrintRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

// A cell's tooltip is its text: a narrow window cuts the columns.
QVariant PrintRowsModel::data(const QModelIndex &index, int role) const
{
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !m_print || !index.isValid())
        return {};
    return field(row(index.row()), index.column());
}

QVariant PrintRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return field(printing::transferlog::headings(), section);
}

const printing::transferlog::Row &PrintRowsModel::row(int index) const
{
    // The index is not checked here; the returned reference holds until setPrint() refills the
    // vector.
    std::optional<printing::transferlog::Row> &made = m_rows[std::size_t(index)];
    if (!made)
        made = printing::transferlog::row(*m_print, index);
    return *made;
}
