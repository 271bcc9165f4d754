/*
 * Keeps rows as vectors of QVariant, one per field, converted from text by Convert inside
 * AppendRow. Value and Text read them back with bounds checks. The model overrides offer the rows
 * read-only, with reset and insert notifications so views such as the chart follow. Column titles
 * start as field names and setHeaderData replaces them.
 */
#include "views/StatTable.h"

#include "platform/core/Gbk.h"
#include "server/TextRules.h"

#include <utility>

QString CutToGbkBytes(const QString& text, int bytes) {
    // Text that already fits is returned whole, without the walk over its characters.
    if (platform::GbkLength(text) <= bytes) return text;
    QString kept;
    int used = 0;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character.
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString ch = text.mid(i, length);
        // ASCII counts as one byte without asking GbkLength. With bytes 3 and text "a" followed by
        // two characters of 2 bytes each, "a" and the first are kept (3 bytes) and the loop stops
        // at the second.
        const int size = ch[0].unicode() < 0x80 ? 1 : platform::GbkLength(ch);
        if (used + size > bytes) break;
        kept += ch;
        used += size;
        i += length;
    }
    return kept;
}

StatTable::StatTable(const QString& name, QList<StatField> fields, QObject* parent)
    : QAbstractTableModel(parent), fields_(std::move(fields)) {
    setObjectName(name);
    for (const StatField& f : fields_)
        titles_.append(f.name);
}

int StatTable::FieldIndex(const QString& name) const {
    for (qsizetype i = 0; i < fields_.size(); ++i)
        if (fields_[i].name == name) return static_cast<int>(i);
    return -1;
}

QVariant StatTable::Value(int row, int field) const {
    if (row < 0 || row >= RowCount() || field < 0 || field >= fields_.size()) return {};
    return rows_[static_cast<size_t>(row)][static_cast<size_t>(field)];
}

QString StatTable::Text(int row, int field) const {
    const QVariant v = Value(row, field);
    // Returning here also keeps fields_[field] below from being read with a field out of range,
    // since Value gives null for it.
    if (v.isNull()) return {};
    switch (fields_[field].type) {
    case StatFieldType::Integer:
        return QString::number(v.toInt());
    case StatFieldType::Float:
        return DecimalText(v.toDouble());
    case StatFieldType::String:
        break;
    }
    return v.toString();
}

void StatTable::Clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

QVariant StatTable::Convert(const StatField& field, const QString& text) const {
    // An empty text is a null value for every type and never throws.
    if (text.isEmpty()) return {};
    try {
        switch (field.type) {
        case StatFieldType::String:
            return CutToGbkBytes(text, field.size);
        case StatFieldType::Integer:
            return ReadInteger(text);
        case StatFieldType::Float:
            return ReadDecimal(text);
        }
    } catch (const std::runtime_error&) {
    }
    // A runtime_error from a reader falls through to here, where it becomes a StatFieldError
    // naming the text and the field.
    const char* format = field.type == StatFieldType::Integer
                             ? "'%1' is not a valid integer value for field '%2'"
                             : "'%1' is not a valid floating point value for field '%2'";
    throw StatFieldError(QString::fromLatin1(format).arg(text, field.name).toStdString());
}

void StatTable::AppendRow(const QStringList& texts) {
    std::vector<QVariant> row;
    row.reserve(static_cast<size_t>(fields_.size()));
    for (qsizetype i = 0; i < fields_.size(); ++i)
        row.push_back(Convert(fields_[i], i < texts.size() ? texts[i] : QString()));
    const int at = RowCount();
    beginInsertRows(QModelIndex(), at, at);
    rows_.push_back(std::move(row));
    endInsertRows();
}

int StatTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : RowCount();
}

int StatTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(fields_.size());
}

QVariant StatTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // DisplayRole gives the formatted Text; EditRole gives the stored value.
    if (role == Qt::DisplayRole) return Text(index.row(), index.column());
    if (role == Qt::EditRole) return Value(index.row(), index.column());
    // Numbers line up on the right, as grids usually show them.
    if (role == Qt::TextAlignmentRole && fields_[index.column()].type != StatFieldType::String)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
}

QVariant StatTable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles_.size())
        return titles_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool StatTable::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
    // Only horizontal titles in range, set with the edit or display role, are stored;
    // headerDataChanged then covers that one section.
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0 ||
        section >= titles_.size())
        return false;
    titles_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags StatTable::flags(const QModelIndex& index) const {
    // Without ItemIsEditable, views cannot change cells; only AppendRow and Clear change the rows.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}
