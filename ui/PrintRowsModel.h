#pragma once

#include "TransferLogText.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

// The rows of one print, each made when the view first asks for it: a long print opens at
// once, as only the rows in sight are made.
class PrintRowsModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setPrint(const printing::PrintRecord *print);

    int rowCount(const QModelIndex &parent) const override;
    int columnCount(const QModelIndex &parent) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const printing::transferlog::Row &row(int index) const;

    const printing::PrintRecord *m_print = nullptr;
    mutable std::vector<std::optional<printing::transferlog::Row>> m_rows;
};
