#pragma once
// An in-memory table of the statistics window: typed fields (strings limited to a size in GBK bytes,
// integers, floats), rows filled from texts the way a dataset converts them, and a read-only table model
// for the grid and the chart that show it.
#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <stdexcept>
#include <vector>

enum class StatFieldType { String, Integer, Float };

struct StatField {
    QString name;
    StatFieldType type = StatFieldType::String;
    int size = 0; // strings only: the most GBK bytes the field holds
};

// A text that a numeric field cannot take. what() is the dataset's message in UTF-8.
class StatFieldError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The longest start of `text` that fits in `bytes` GBK bytes; a double-byte character that does not fit
// whole is left out, never split.
QString CutToGbkBytes(const QString& text, int bytes);

class StatTable : public QAbstractTableModel {
    Q_OBJECT
public:
    StatTable(const QString& name, QList<StatField> fields, QObject* parent = nullptr);

    const QList<StatField>& Fields() const { return fields_; }
    int FieldIndex(const QString& name) const;
    int RowCount() const { return static_cast<int>(rows_.size()); }
    // The stored value: QString, int or double; a null QVariant for an empty field.
    QVariant Value(int row, int field) const;
    QVariant Value(int row, const QString& field) const { return Value(row, FieldIndex(field)); }
    // The value as the grid shows it (floats with up to 15 significant digits, empty for an empty field).
    QString Text(int row, int field) const;

    // Deletes every row.
    void Clear();
    // Appends a row from one text per field, in field order: an empty text leaves the field empty, a
    // string is cut to the field's size, an integer or float field needs a number. A text a field cannot
    // take throws StatFieldError and the row is not added (rows appended before stay).
    void AppendRow(const QStringList& texts);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Column titles: set by the grid that shows the table, the field names otherwise.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QVariant Convert(const StatField& field, const QString& text) const;

    QList<StatField> fields_;
    QStringList titles_;
    std::vector<std::vector<QVariant>> rows_;
};
