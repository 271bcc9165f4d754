#pragma once
// A bar chart that follows one statistics table: one bar group per row (in row order), one bar per
// series, each bar labelled with its value, the group labelled from a text field.
#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>

class QBarCategoryAxis;
class QBarSeries;
class QBarSet;
class QValueAxis;
class StatTable;

struct StatSeries {
    QString name;  // object name of the bar set ("Series1")
    QString title; // shown in the legend
    QColor colour;
    QString valueField;
};

class StatBarChart : public QChartView {
    Q_OBJECT
public:
    StatBarChart(StatTable& table, const QString& title, const QString& labelField,
                 const QList<StatSeries>& series, QWidget* parent = nullptr);

    QBarSeries* Bars() const { return bars_; }
    QBarSet* Set(const QString& name) const;
    // The group labels as shown.
    QStringList Labels() const;
    // Reads the table again (the table's change signals call it).
    void Refresh();

private:
    StatTable& table_;
    QString labelField_;
    QList<StatSeries> series_;
    QList<QBarSet*> sets_;
    QBarSeries* bars_ = nullptr;
    QBarCategoryAxis* labels_ = nullptr;
    QValueAxis* values_ = nullptr;
};
