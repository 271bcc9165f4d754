#include "marking/UntViewPaperConfig.h"

#include "app/ErrorReport.h"
#include "marking/UntMainWindow.h"
#include "platform/core/ProfileFile.h"
#include "platform/core/Prompt.h"
#include "server/TextRules.h"
#include "server/UntPublic.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QString kSection = QStringLiteral("ViewPaper");

// Outer size 252 x 378 with a tool window's frame.
constexpr int kClientWidth = 244;
constexpr int kClientHeight = 351;

const QColor kChosen(255, 0, 0);
const QColor kOddCell(235, 242, 255);
const QColor kEvenCell(255, 255, 255);

constexpr double kMinStep = 0.1;
// In steps: (hi - lo) / step may come out a hair below a whole number of steps, and the full mark must
// still get its cell.
constexpr double kStepTolerance = 1e-9;
constexpr int kGridLineWidth = 1;
// Far beyond any real question group; keeps a nonsensical score range from exhausting memory.
constexpr double kMaxCells = 10000;

QColor ChequerColour(int column, int row) {
    return (column + row) % 2 == 1 ? kOddCell : kEvenCell;
}

struct GridShape {
    int columns = 0;
    int rows = 0;
};

// As square as it gets for n cells; n may be fractional (the last score need not reach the top).
GridShape ShapeFor(double n) {
    const double e = std::sqrt(n);
    const double whole = std::floor(e);
    GridShape s;
    s.columns = static_cast<int>(whole);
    s.rows = e - whole <= 1e-8 ? static_cast<int>(whole) : static_cast<int>(std::ceil(e));
    // (hi - lo) / step carries rounding errors: 9.000000000000002 cells still fit 3 x 3.
    if (static_cast<double>(s.rows) * s.columns < n - 1e-8) ++s.columns;
    return s;
}

// A cell's text. A score a hair away from a short decimal (3 x 0.333333333333333 = 0.999999999999999)
// shows as that decimal, so whole scores read 1, 2 and 3; any other score keeps all its digits, so that
// it still matches the common scores the server keeps for it (|0.333333333333333|). Only the text is
// rounded.
QString ScoreText(double v) {
    const double shortened = std::round(v * 1e9) / 1e9;
    return DecimalText(std::abs(v - shortened) <= 1e-12 * std::max(1.0, std::abs(v)) ? shortened : v);
}

// A captioned control at its place, sized to its caption.
template <class Control>
Control* Place(QWidget* parent, const char* name, const QString& text, const QPoint& pos) {
    auto* c = new Control(text, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->move(pos);
    c->adjustSize();
    return c;
}

} // namespace

TFrmViewPaperConfig::TFrmViewPaperConfig(TPublicFuctionObject& context, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      context_(context) {
    setObjectName(QStringLiteral("FrmViewPaperConfig"));
    setWindowTitle(QStringLiteral("功能设置"));
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    resize(kClientWidth, kClientHeight);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    QPalette white = Panel1->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel1->setPalette(white);
    // The white panel fills the dialog at any size; the controls keep their places on it.
    auto* fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(Panel1);

    Label1 = Place<QLabel>(Panel1, "Label1", QStringLiteral("题组轮次选择："), QPoint(8, 8));
    ComboBoxNewPermission = new QComboBox(Panel1);
    ComboBoxNewPermission->setObjectName(QStringLiteral("ComboBoxNewPermission"));
    ComboBoxNewPermission->setGeometry(32, 29, 182, 20);
    Label2 = Place<QLabel>(Panel1, "Label2", QStringLiteral("常用分数设置："), QPoint(8, 56));

    Bevel1 = new QFrame(Panel1);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(33, 70, 183, 184);

    Grid = new QTableWidget(Panel1);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setGeometry(36, 70, 180, 180);
    Grid->setFrameShape(QFrame::NoFrame);
    Grid->horizontalHeader()->hide();
    Grid->verticalHeader()->hide();
    Grid->horizontalHeader()->setMinimumSectionSize(1);
    Grid->verticalHeader()->setMinimumSectionSize(1);
    Grid->setShowGrid(true);
    Grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid->setSelectionMode(QAbstractItemView::NoSelection);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setFocusPolicy(Qt::NoFocus);
    QFont gridFont(QStringLiteral("Tahoma"));
    gridFont.setPixelSize(11);
    Grid->setFont(gridFont);

    RzLabel1 = Place<QLabel>(Panel1, "RzLabel1", QStringLiteral("缓冲区大小"), QPoint(8, 262));
    SpinEditBufferSize = new QSpinBox(Panel1);
    SpinEditBufferSize->setObjectName(QStringLiteral("SpinEditBufferSize"));
    SpinEditBufferSize->setGeometry(74, 257, 79, 20);
    SpinEditBufferSize->setRange(11, 30);
    SpinEditBufferSize->setValue(11);

    CheckBoxPanelLeft =
        Place<QCheckBox>(Panel1, "CheckBoxPanelLeft", QStringLiteral("信息区放置在左边"), QPoint(7, 283));
    CheckBoxAutoLoadPaper =
        Place<QCheckBox>(Panel1, "CheckBoxAutoLoadPaper", QStringLiteral("提交分数自动提卷"), QPoint(7, 302));
    CheckBoxViewQuestionName = Place<QCheckBox>(Panel1, "CheckBoxViewQuestionName",
                                                QStringLiteral("显示框内知识点名"), QPoint(7, 321));

    BtnSave = new QToolButton(Panel1);
    BtnSave->setObjectName(QStringLiteral("BtnSave"));
    BtnSave->setText(QStringLiteral("确认"));
    BtnSave->setToolTip(QStringLiteral("退出模块"));
    BtnSave->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BtnSave->setIconSize(QSize(16, 16));
    BtnSave->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    BtnSave->setAutoRaise(true);
    BtnSave->setGeometry(169, 311, 61, 22);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kClientWidth / 2, kClientHeight / 2));

    FormCreate();

    // Connected after FormCreate: only the marker's own choices request parameters.
    connect(ComboBoxNewPermission, &QComboBox::currentIndexChanged, this,
            [this] { ComboBoxNewPermissionChange(); });
    connect(Grid, &QTableWidget::cellClicked, this,
            [this](int row, int column) { GridClickCell(column, row); });
    connect(BtnSave, &QToolButton::clicked, this, [this] { BtnSaveClick(); });
}

TFrmViewPaperConfig::~TFrmViewPaperConfig() {
    FormDestroy();
}

namespace marking {

bool LoadQuestionParams(TPublicFuctionObject& context, const QString& permissionId) {
    if (context.GetParamOrKeep(permissionId)) return true;
    platform::Prompt::Current().Ask(QStringLiteral("获取题组参数失败!"), QStringLiteral("提示信息"));
    return false;
}

} // namespace marking

void TFrmViewPaperConfig::FormCreate() {
    for (const TMyPermissionRecord& p : context_.Permissions)
        ComboBoxNewPermission->addItem(p.PermissionName);
    if (ComboBoxNewPermission->count() == 0) return;

    // The settings in force, as the workstation read them from "Config.InI" and this dialog changed them
    // since. The file is not read again: one that could not be written or that another client in the same
    // folder rewrote would switch the permission behind the marker's back, even with a paper in hand.
    CheckBoxAutoLoadPaper->setChecked(context_.AutoLoadPaper);
    CheckBoxPanelLeft->setChecked(context_.PanelLeft);

    const int p = context_.FindCurrentPermission();
    if (p < 0) {
        ComboBoxNewPermission->setCurrentIndex(0);
        ComboBoxNewPermissionChange();
        return;
    }
    ComboBoxNewPermission->setCurrentIndex(p);
    // Parameters that could not be loaded before are asked for again.
    if (!context_.HoldsCurrentParams()) marking::LoadQuestionParams(context_, context_.PermissionId);
    ShowPermissionSettings();
}

void TFrmViewPaperConfig::FormShow() {
    context_.ViewPaperConfigOpen = true;
    CheckBoxViewQuestionName->setChecked(context_.ViewQuestionName);
}

void TFrmViewPaperConfig::ComboBoxNewPermissionChange() {
    const int i = ComboBoxNewPermission->currentIndex();
    if (i < 0 || i >= context_.Permissions.size()) return;
    const int inForce = context_.FindCurrentPermission();
    if (!marking::LoadQuestionParams(context_, context_.Permissions[i].PermissionId)) {
        // The parameters held belong to the permission in force: the box, the grid and the buffer size
        // stay with it.
        if (inForce >= 0) {
            const QSignalBlocker quiet(ComboBoxNewPermission);
            ComboBoxNewPermission->setCurrentIndex(inForce);
            return;
        }
        // No permission in force to go back to: the choice stands, without parameters until a later
        // request brings them.
        context_.PermissionId = context_.Permissions[i].PermissionId;
    }
    ShowPermissionSettings();
}

void TFrmViewPaperConfig::ShowPermissionSettings() {
    const int p = context_.FindCurrentPermission();
    // The box holds 11 to 30; a size outside is shown at the nearer end.
    if (p >= 0) SpinEditBufferSize->setValue(context_.Permissions[p].BufferSize);
    FillGrid();
}

void TFrmViewPaperConfig::FillGrid() {
    Grid->clearContents();
    Grid->setRowCount(0);
    Grid->setColumnCount(0);
    // Scores are offered only from the current permission's own parameters.
    if (!context_.HoldsCurrentParams()) return;

    const double lo = std::floor(context_.MinScore);
    const double hi = std::ceil(context_.FullMark);
    double step = context_.ScoreStep;
    // A full mark below the lowest score (or a number that is no number) has no scores to offer.
    if (!std::isfinite(lo) || !std::isfinite(hi) || !std::isfinite(step) || hi < lo) return;
    if (step < kMinStep) step = kMinStep;

    const double n = std::min((hi - lo) / step + 1, kMaxCells);
    const int scores =
        static_cast<int>(std::min(std::floor((hi - lo) / step + kStepTolerance) + 1, kMaxCells));
    GridShape shape = ShapeFor(n);
    if (shape.rows * shape.columns < scores) ++shape.columns;
    Grid->horizontalHeader()->setDefaultSectionSize(
        std::max(1, (Grid->width() - kGridLineWidth * (shape.columns + 3)) / shape.columns));
    Grid->verticalHeader()->setDefaultSectionSize(
        std::max(1, (Grid->height() - kGridLineWidth * (shape.rows + 3)) / shape.rows));
    Grid->setColumnCount(shape.columns);
    Grid->setRowCount(shape.rows);

    const int p = context_.FindCurrentPermission();
    const QString markConfig = p < 0 ? QString() : context_.Permissions[p].MarkConfig;
    const bool allChosen = TrimBlanks(markConfig).isEmpty();
    QFont cellFont(QStringLiteral("Tahoma"));
    cellFont.setPointSize(10);

    int k = 0;
    for (int row = 0; row < shape.rows; ++row) {
        for (int column = 0; column < shape.columns; ++column) {
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            item->setTextAlignment(Qt::AlignCenter);
            item->setFont(cellFont);
            bool chosen = false;
            if (k < scores) {
                // Each score from the lowest one, not by repeated addition, which drifts.
                const QString text = ScoreText(lo + k * step);
                item->setText(text);
                chosen = allChosen || markConfig.contains(QLatin1Char('|') + text + QLatin1Char('|'));
                ++k;
            }
            Grid->setItem(row, column, item);
            SetCellColour(column, row, chosen);
        }
    }
}

bool TFrmViewPaperConfig::CellChosen(int column, int row) const {
    const QTableWidgetItem* item = Grid->item(row, column);
    return item && item->background().color() == kChosen;
}

void TFrmViewPaperConfig::SetCellColour(int column, int row, bool chosen) {
    if (QTableWidgetItem* item = Grid->item(row, column))
        item->setBackground(chosen ? kChosen : ChequerColour(column, row));
}

void TFrmViewPaperConfig::GridClickCell(int column, int row) {
    const QTableWidgetItem* item = Grid->item(row, column);
    if (!item || item->text().isEmpty()) return;
    SetCellColour(column, row, !CellChosen(column, row));
}

void TFrmViewPaperConfig::BtnSaveClick() {
    QString markConfig = QStringLiteral("|");
    bool offered = false;
    for (int row = 0; row < Grid->rowCount(); ++row) {
        for (int column = 0; column < Grid->columnCount(); ++column) {
            const QTableWidgetItem* item = Grid->item(row, column);
            if (!item || item->text().isEmpty()) continue;
            offered = true;
            if (CellChosen(column, row)) markConfig += item->text() + QLatin1Char('|');
        }
    }
    // A grid without scores offered no choice: the permission keeps the common scores it has.
    const int p = context_.FindCurrentPermission();
    if (!offered && p >= 0) markConfig = context_.Permissions[p].MarkConfig;

    // A transport error ends the save here, shown by the default error report. After any failure the
    // dialog stays open and the settings in memory stay as they were.
    bool answered = false;
    bool saved = false;
    app::DeliverGuarded([&] {
        saved = context_.SavePersonConfig(markConfig, SpinEditBufferSize->value());
        answered = true;
        return true;
    });
    if (!answered) return;
    if (!saved) {
        platform::Prompt::Current().Ask(QStringLiteral("保存评卷设置失败!"), QStringLiteral("提示信息"));
        return;
    }
    context_.PanelLeft = CheckBoxPanelLeft->isChecked();
    context_.ViewQuestionName = CheckBoxViewQuestionName->isChecked();
    close();
}

void TFrmViewPaperConfig::FormClose() {
    const int p = ComboBoxNewPermission->currentIndex();
    // Without a permission nothing was chosen and no option was loaded: the file keeps what it holds.
    if (p < 0 || p >= context_.Permissions.size()) return;

    platform::ProfileFile config(TFrmMainWindow::ConfigFilePath());
    context_.PermissionId = context_.Permissions[p].PermissionId;
    bool written = config.WriteString(kSection, QStringLiteral("PermissionId"), context_.PermissionId);
    context_.AutoLoadPaper = CheckBoxAutoLoadPaper->isChecked();
    written = config.WriteBool(kSection, QStringLiteral("AutoLoadPaper"), context_.AutoLoadPaper) && written;
    // The box reaches PanelLeft only through BtnSave.
    written = config.WriteBool(kSection, QStringLiteral("PanelLeft"), context_.PanelLeft) && written;
    // The settings hold in memory for this run all the same; the dialog still closes.
    if (!written) app::ReportError(QStringLiteral("无法写入配置文件 %1").arg(config.Path()));
}

void TFrmViewPaperConfig::FormDestroy() {
    context_.ViewPaperConfigOpen = false;
}

void TFrmViewPaperConfig::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TFrmViewPaperConfig::closeEvent(QCloseEvent* event) {
    FormClose();
    QDialog::closeEvent(event);
}

void TFrmViewPaperConfig::keyPressEvent(QKeyEvent* event) {
    // Escape closes through close(), so the choice is stored on this way out too.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
