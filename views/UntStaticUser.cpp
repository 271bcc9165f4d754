/*
 * Builds a fixed-size tool window of four tabs, each holding a read-only grid over its own
 * StatTable, with a bar chart over that same table on the last three tabs. The constructor creates
 * the four tables first, because the grids and charts built after them keep references into them.
 * Each show that the program starts sets the shared open flag and refills the four tables in turn
 * from four server queries. Every answer is parsed into the context's shared XML document before
 * its rows are copied into a table.
 */
#include "views/UntStaticUser.h"

#include "app/ErrorReport.h"
#include "server/TextRules.h"
#include "server/UntPublic.h"
#include "views/StatChart.h"
#include "views/StatTable.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <exception>

namespace {

// The window's client size in pixels, fixed by setFixedSize so the column widths below fit it.
constexpr int kClientWidth = 547;
constexpr int kClientHeight = 406;
constexpr int kTopPanelHeight = 4;
constexpr int kChartHeight = 138;
const QColor kPageColour(191, 219, 255);

// One grid column: its header caption and its pixel width, applied by MakeGrid in list order.
struct Column {
    const char* title;
    int width;
};

// Builds a row-selecting grid over `table`; caption i is stored on the table as horizontal header
// data for field i, so the captions must follow the table's field order, and fields past the list
// keep their default header and width.
QTableView* MakeGrid(QWidget* page, const char* name, StatTable& table, const QList<Column>& columns) {
    auto* grid = new QTableView(page);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(&table);
    // Nothing typed into the grids would ever reach the server, so they do not offer editing at all.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSortingEnabled(false);
    grid->verticalHeader()->hide();
    // Row height follows the font: a 14-pixel font line gives 20-pixel rows.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    for (qsizetype i = 0; i < columns.size(); ++i) {
        table.setHeaderData(int(i), Qt::Horizontal, QString::fromUtf8(columns[i].title));
        grid->setColumnWidth(int(i), columns[i].width);
    }
    return grid;
}

// Adds a tab page with the light-blue background and a zero-margin, zero-spacing vertical layout,
// ready for Place to fill.
QWidget* AddPage(QTabWidget* tabs, const char* name, const QString& caption) {
    auto* page = new QWidget(tabs);
    page->setObjectName(QString::fromLatin1(name));
    // Without auto-fill the palette's Window colour would not be painted, and the page would not
    // show the blue.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, kPageColour);
    page->setPalette(palette);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tabs->addTab(page, caption);
    return page;
}

// Stacks the grid above an optional chart; the chart's fixed height leaves the rest of the page's
// height to the grid.
void Place(QWidget* page, QTableView* grid, StatBarChart* chart = nullptr) {
    page->layout()->addWidget(grid);
    if (chart) {
        chart->setFixedHeight(kChartHeight);
        page->layout()->addWidget(chart);
    }
}

} // namespace

TFrmStaticUser::TFrmStaticUser(TPublicFuctionObject& context, QWidget* parent)
    : TFrmNormalManage(parent), context_(context) {
    setObjectName(QStringLiteral("FrmStaticUser"));
    setWindowTitle(QStringLiteral("用户统计"));
    setWindowFlags(Qt::Tool);
    setFixedSize(kClientWidth, kClientHeight);
    // Centres the window in the work area: with a 1920×1040 area the centre is (960,520), the
    // 547×406 rect's centre is (273,202), so the window moves to (687,318).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    using T = StatFieldType;
    // Field order in each table is the order FillTable fills, so it must match the element names
    // FormShow passes for the same table.
    StaticMe = new StatTable(
        QStringLiteral("StaticMe"),
        {{"TeacherName", T::String, 100}, {"Permission", T::String, 100}, {"ViewCount", T::String, 30}},
        this);
    StaticMeSubject = new StatTable(QStringLiteral("StaticMeSubject"),
                                    {{"Question", T::String, 100},
                                     {"TotalCount", T::Integer},
                                     {"FinishCount", T::Integer},
                                     {"DoingCount", T::Integer},
                                     {"MaxScore", T::Float},
                                     {"MinScore", T::Float},
                                     {"AvgScore", T::Float}},
                                    this);
    QueryStatUserCount = new StatTable(
        QStringLiteral("QueryStatUserCount"),
        {{"Teacher", T::String, 100}, {"ViewCount", T::Integer}, {"DoingCount", T::Integer}}, this);
    QueryQuality = new StatTable(QStringLiteral("QueryQuality"),
                                 {{"TeacherID", T::String, 100},
                                  {"Teacher", T::String, 20},
                                  {"MaxScore", T::Float},
                                  {"MinScore", T::Float},
                                  {"AvgScore", T::Float},
                                  {"Avg", T::Float}},
                                 this);

    // A 4-pixel top strip, then the tab control, which takes all remaining height through its
    // stretch of 1.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* topPanel = new QWidget(this);
    topPanel->setObjectName(QStringLiteral("Panel1"));
    topPanel->setFixedHeight(kTopPanelHeight);
    layout->addWidget(topPanel);
    RzPageControl1 = new QTabWidget(this);
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    layout->addWidget(RzPageControl1, 1);

    QWidget* page1 = AddPage(RzPageControl1, "TabSheet1", QStringLiteral("个人统计"));
    RzDBGrid1 = MakeGrid(page1, "RzDBGrid1", *StaticMe, {{"教师", 200}, {"权限", 250}, {"评阅数量", 60}});
    Place(page1, RzDBGrid1);

    QWidget* page2 = AddPage(RzPageControl1, "TabSheet2", QStringLiteral("全局统计"));
    RzDBGrid2 = MakeGrid(page2, "RzDBGrid2", *StaticMeSubject,
                         {{"题组", 200},
                          {"总份数", 50},
                          {"已完成", 50},
                          {"正批阅", 50},
                          {"最大分", 50},
                          {"最小分", 50},
                          {"平均分", 50}});
    // The chart takes its categories from the "Question" field and draws one bar series per listed
    // field, each with its own caption and colour.
    DBChartMeSubject =
        new StatBarChart(*StaticMeSubject, QStringLiteral("评卷全局统计"), "Question",
                         {{"Series1", QStringLiteral("总份数"), Qt::red, "TotalCount"},
                          {"Series2", QStringLiteral("已完成"), QColor(0, 128, 0), "FinishCount"},
                          {"Series3", QStringLiteral("正批阅"), Qt::yellow, "DoingCount"}},
                         page2);
    DBChartMeSubject->setObjectName(QStringLiteral("DBChartMeSubject"));
    Place(page2, RzDBGrid2, DBChartMeSubject);

    QWidget* page3 = AddPage(RzPageControl1, "TabSheet3", QStringLiteral("本题工作量统计"));
    RzDBGrid3 = MakeGrid(page3, "RzDBGrid3", *QueryStatUserCount,
                         {{"教师", 280}, {"批阅总数", 115}, {"正批阅", 115}});
    DBChart1 = new StatBarChart(*QueryStatUserCount, QStringLiteral("工作量统计"), "Teacher",
                                {{"Series4", QStringLiteral("工作量统计"), Qt::red, "ViewCount"}}, page3);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    Place(page3, RzDBGrid3, DBChart1);

    QWidget* page4 = AddPage(RzPageControl1, "TabSheet4", QStringLiteral("本题评卷质量"));
    RzDBGrid4 = MakeGrid(
        page4, "RzDBGrid4", *QueryQuality,
        {{"教师代码", 100}, {"教师", 150}, {"最大分", 60}, {"最小分", 60}, {"平均分", 60}, {"均方差", 60}});
    DBChart2 = new StatBarChart(*QueryQuality, QStringLiteral("工作量统计"), "Teacher",
                                {{"BarSeries1", QStringLiteral("最高分"), Qt::red, "MaxScore"},
                                 {"Series5", QStringLiteral("最低分"), QColor(0, 128, 0), "MinScore"},
                                 {"Series6", QStringLiteral("平均分"), Qt::yellow, "AvgScore"},
                                 {"Series7", QStringLiteral("均方差"), Qt::blue, "Avg"}},
                                page4);
    DBChart2->setObjectName(QStringLiteral("DBChart2"));
    Place(page4, RzDBGrid4, DBChart2);

    RzPageControl1->setCurrentIndex(0);
}

TFrmStaticUser::~TFrmStaticUser() {
    context_.StaticUserOpen = false;
}

void TFrmStaticUser::showEvent(QShowEvent* event) {
    TFrmNormalManage::showEvent(event);
    // Show events that come from the window system, such as restoring a minimised window, do not
    // trigger a refetch; only shows the program itself starts call FormShow.
    if (!event->spontaneous()) FormShow();
}

void TFrmStaticUser::FormShow() {
    // The flag is set before any request, so it stays set even when a fetch fails.
    context_.StaticUserOpen = true;
    const QString& base = context_.BaseUrl;
    // Encoded once and used by both question-group queries.
    const QString questionId = TPublicFuctionObject::EncodeValue(context_.QuestionId);
    try {
        FillTable(*StaticMe,
                  base + "/StaticUser?UserId=" + TPublicFuctionObject::EncodeValue(context_.UserId),
                  {"UserName", "PermissionName", "StudentCount"});
        // The subject is the first two characters of the question id: "0312" queries subject "03";
        // a shorter id is sent whole.
        FillTable(
            *StaticMeSubject,
            base + "/StatSubject?Subject=" + TPublicFuctionObject::EncodeValue(context_.QuestionId.left(2)),
            {"QuestionName", "TotalNum", "CompNum", "ToNum", "MaxMark", "MinMark", "AvgMark"});
        FillTable(*QueryStatUserCount, base + "/QueryStatUserCount?QuestionID=" + questionId,
                  {"UserName", "StudentCount", "DoingCount"});
        FillTable(*QueryQuality, base + "/QueryQuality?QuestionID=" + questionId,
                  {"UserId", "UserName", "MaxMark", "MinMark", "AvgMark", "StddevMark"});
    } catch (const std::exception& e) {
        app::ReportError(QString::fromUtf8(e.what()));
    }
}

void TFrmStaticUser::FillTable(StatTable& table, const QString& url, const QStringList& elements) {
    platform::XmlDocument& xml = context_.Xml();
    // Line breaks are removed from the body before parsing.
    const QByteArray body = TPublicFuctionObject::StripLineBreaks(context_.Http().Get(url));
    xml.Clear();
    xml.Load(body); // an empty answer is a parse error like any other
    // The rows live under the second top-level node; with fewer nodes this returns before Clear,
    // so the table keeps its old rows.
    if (xml.TopLevelCount() < 2) return;
    table.Clear();
    const platform::XmlNode root = xml.TopLevel(1);
    const int count = root.ChildCount();
    for (int i = 0; i < count; ++i) {
        const platform::XmlNode row = root.Child(i);
        // Only element nodes are rows; nodes named with a leading '#' are skipped.
        if (row.Name().startsWith(QLatin1Char('#'))) continue; // text or comment between the rows
        QStringList texts;
        for (const QString& element : elements)
            texts.append(TrimBlanks(row.ChildValue(element)));
        // If AppendRow throws, the rows appended so far stay in the table.
        table.AppendRow(texts);
    }
}
