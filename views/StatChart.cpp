/*
 * Shows a StatTable as a bar chart. The constructor makes one QBarSet per StatSeries, puts a
 * category axis below and a value axis at the left, and connects the table's reset, insert, remove
 * and data-change signals to Refresh. Refresh rebuilds the bars, the categories and the value
 * range from the table.
 */
#include "views/StatChart.h"

#include "views/StatTable.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QValueAxis>

#include <algorithm>

StatBarChart::StatBarChart(StatTable& table, const QString& title, const QString& labelField,
                           const QList<StatSeries>& series, QWidget* parent)
    : QChartView(parent), table_(table), labelField_(labelField), series_(series) {
    auto* chart = new QChart();
    chart->setTitle(title);
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::NoAnimation);
    // The chart is short: small margins, the legend beside the plot rather than above it.
    chart->setMargins(QMargins(2, 0, 2, 0));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setTitleFont(font());
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(Qt::AlignRight);
    chart->legend()->setFont(font());

    bars_ = new QBarSeries(chart);
    bars_->setLabelsVisible(true);
    bars_->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // sets_ keeps the order of series_, which Refresh relies on to pair sets_[s] with series_[s].
    for (const StatSeries& s : series_) {
        auto* set = new QBarSet(s.title, bars_);
        set->setObjectName(s.name);
        set->setColor(s.colour);
        set->setLabelColor(Qt::black);
        set->setLabelFont(font());
        bars_->append(set);
        sets_.append(set);
    }
    chart->addSeries(bars_);
    labels_ = new QBarCategoryAxis(chart);
    values_ = new QValueAxis(chart);
    labels_->setLabelsFont(font());
    values_->setLabelsFont(font());
    chart->addAxis(labels_, Qt::AlignBottom);
    chart->addAxis(values_, Qt::AlignLeft);
    bars_->attachAxis(labels_);
    bars_->attachAxis(values_);

    setChart(chart); // the view owns the chart
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::white);

    // Any change, even to one cell, rebuilds the whole chart through Refresh.
    connect(&table_, &QAbstractItemModel::modelReset, this, &StatBarChart::Refresh);
    connect(&table_, &QAbstractItemModel::rowsInserted, this, &StatBarChart::Refresh);
    connect(&table_, &QAbstractItemModel::rowsRemoved, this, &StatBarChart::Refresh);
    connect(&table_, &QAbstractItemModel::dataChanged, this, &StatBarChart::Refresh);
    Refresh();
}

// Searches the sets in order by object name; the first match wins and an unknown name gives
// nullptr.
QBarSet* StatBarChart::Set(const QString& name) const {
    for (QBarSet* set : sets_)
        if (set->objectName() == name) return set;
    return nullptr;
}

// Strips the zero-width spaces Refresh appends, so two rows labelled "A" come back as two equal
// "A" entries.
QStringList StatBarChart::Labels() const {
    QStringList shown = labels_->categories();
    for (QString& label : shown)
        label.remove(QChar(0x200B));
    return shown;
}

void StatBarChart::Refresh() {
    const int rows = table_.RowCount();
    double low = 0, high = 0;
    for (qsizetype s = 0; s < sets_.size(); ++s) {
        QBarSet* set = sets_[s];
        set->remove(0, set->count());
        // An unknown value field gives -1, for which Value returns a null QVariant, so every bar
        // of that series is 0.
        const int field = table_.FieldIndex(series_[s].valueField);
        QList<qreal> values;
        for (int row = 0; row < rows; ++row) {
            const double v = table_.Value(row, field).toDouble(); // an empty value is a bar of 0
            values.append(v);
            // low and high start at 0, so the range always includes zero.
            low = std::min(low, v);
            high = std::max(high, v);
        }
        set->append(values);
    }

    // The category axis drops repeated and empty names; zero-width spaces keep one group per row.
    const int labelField = table_.FieldIndex(labelField_);
    QStringList categories;
    for (int row = 0; row < rows; ++row) {
        QString label = table_.Text(row, labelField);
        // Rows labelled "A", "A" and "" become "A", then "A" with one zero-width space, then one
        // zero-width space alone; a third "A" would get two.
        while (categories.contains(label) || label.isEmpty())
            label += QChar(0x200B);
        categories.append(label);
    }
    labels_->clear();
    labels_->append(categories);

    // With every value equal, for instance all 0, the range becomes 0 to 1.15; values from -2 to
    // 10 give -2 to 11.8 before applyNiceNumbers rounds it.
    if (high == low) high = low + 1;
    values_->setRange(low, high + (high - low) * 0.15); // room for the value labels above the bars
    values_->applyNiceNumbers();
}
