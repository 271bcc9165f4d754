// The pace pane of the workstation's status bar and the figures behind it.
#include "marking/Pace.h"

#include "marking/UntMainWindow.h"
#include "server/TextRules.h"

#include <QLabel>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace marking {

// Clears any paper in hand and every recorded time, so figures count only from this login time
// onward.
void PaceMeter::Start(qint64 loginMs) {
    m_login = loginMs;
    m_shownAt.reset();
    m_durations.clear();
}

void PaceMeter::PaperShown(qint64 ms) {
    m_shownAt = ms;
}

void PaceMeter::CorrectionShown() {
    m_shownAt.reset();
}

// A submission with no paper marked as shown (e.g. after CorrectionShown, or a second submission
// of one paper) adds nothing; a clock running backwards counts as 0 ms rather than a negative
// time.
void PaceMeter::Submitted(qint64 ms) {
    if (!m_shownAt) return;
    m_durations.push_back(std::max<qint64>(0, ms - *m_shownAt));
    m_shownAt.reset();
}

// Sorts a copy so the recorded order stays untouched. Even count example: 30000, 40000, 50000,
// 60000 ms gives (40000+50000)/2 = 45000 ms, so 45 seconds.
std::optional<double> PaceMeter::MedianSeconds() const {
    if (m_durations.empty()) return std::nullopt;
    std::vector<qint64> sorted = m_durations;
    std::sort(sorted.begin(), sorted.end());
    const size_t n = sorted.size();
    const double ms = n % 2 ? double(sorted[n / 2]) : (double(sorted[n / 2 - 1]) + double(sorted[n / 2])) / 2;
    return ms / 1000;
}

// Example: 3 papers at 2,100,000 ms after login gives 3 × 3,600,000 / 2,100,000 ≈ 5.14.
std::optional<double> PaceMeter::PapersPerHour(qint64 nowMs) const {
    if (nowMs <= m_login) return std::nullopt;
    return Papers() * 3'600'000.0 / double(nowMs - m_login);
}

QString PaceMeter::Text(qint64 nowMs) const {
    // Rounds to one decimal before formatting, so 5.142 shows as 5.1; an absent figure shows as
    // "-".
    const auto figure = [](std::optional<double> value) {
        return value ? DecimalText(std::round(*value * 10) / 10) : QStringLiteral("-");
    };
    return QStringLiteral("已交%1份 中位%2秒/份 每小时%3份")
        .arg(Papers())
        .arg(figure(MedianSeconds()), figure(PapersPerHour(nowMs)));
}

} // namespace marking

namespace {

// The pane's figures drift with time alone (papers per hour); this often they are shown afresh.
constexpr int kPaceRefreshMs = 30'000;

// One function-local static shared by every window; while empty, PaceNow reads the steady clock.
std::function<qint64()>& PaceClock() {
    static std::function<qint64()> clock;
    return clock;
}

} // namespace

void TFrmMainWindow::SetPaceClock(std::function<qint64()> clock) {
    PaceClock() = std::move(clock);
}

qint64 TFrmMainWindow::PaceNow() {
    if (PaceClock()) return PaceClock()();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TFrmMainWindow::CreatePacePane() {
    // The workstation opens right after the login.
    Pace.Start(PaceNow());
    LabelPace = new QLabel(statusBar());
    LabelPace->setObjectName(QStringLiteral("LabelPace"));
    LabelPace->setFrameShape(QFrame::Panel);
    LabelPace->setFrameShadow(QFrame::Sunken);
    LabelPace->setToolTip(
        QStringLiteral("本次登录以来：已提交的试卷份数，每份试卷从显示到提交成功的中位秒数，"
                       "每小时份数（只在本机计算，不发送）"));
    statusBar()->addPermanentWidget(LabelPace);
    // The timer is a child of the label, so it is deleted with it; the immediate ShowPace fills
    // the pane without waiting 30 seconds.
    auto* refresh = new QTimer(LabelPace);
    connect(refresh, &QTimer::timeout, this, [this] { ShowPace(); });
    refresh->start(kPaceRefreshMs);
    ShowPace();
}

void TFrmMainWindow::ShowPace() {
    LabelPace->setText(Pace.Text(PaceNow()));
}
