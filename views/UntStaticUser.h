#pragma once
// The statistics window: the marker's own workload, the question groups of the subject, and the workload
// and score quality of every marker on the current question group, fetched each time it is shown.
#include "app/UntNormalManage.h"

#include <QStringList>

class QTabWidget;
class QTableView;
class StatBarChart;
class StatTable;
class TPublicFuctionObject;

class TFrmStaticUser : public TFrmNormalManage {
    Q_OBJECT
public:
    explicit TFrmStaticUser(TPublicFuctionObject& context, QWidget* parent = nullptr);
    // Clears the open flag (the workstation frees the window only while it is set).
    ~TFrmStaticUser() override;

    QTabWidget* RzPageControl1 = nullptr;
    QTableView* RzDBGrid1 = nullptr;
    QTableView* RzDBGrid2 = nullptr;
    QTableView* RzDBGrid3 = nullptr;
    QTableView* RzDBGrid4 = nullptr;
    StatTable* StaticMe = nullptr;
    StatTable* StaticMeSubject = nullptr;
    StatTable* QueryStatUserCount = nullptr;
    StatTable* QueryQuality = nullptr;
    StatBarChart* DBChartMeSubject = nullptr;
    StatBarChart* DBChart1 = nullptr;
    StatBarChart* DBChart2 = nullptr;

    // Fetches the four tables in order; the first error ends it and goes to the error report.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // One answer into one table: each child element of the answer element is a row, `elements` name the
    // row's values in field order. An answer without an answer element leaves the table as it was.
    // Throws on a transport or XML error and on a value a field cannot take.
    void FillTable(StatTable& table, const QString& url, const QStringList& elements);

    TPublicFuctionObject& context_;
};
