#pragma once
// The marker's pace since login, counted on this machine only: papers submitted, the median time a paper
// took (from the moment it was shown to its accepted submission) and papers per hour (papers submitted over
// the time since login, breaks included, as that is what the day yields). A called-back paper is a
// correction of one already counted: its resubmission adds neither a paper nor a time.
#include <QString>

#include <optional>
#include <vector>

namespace marking {

class PaceMeter {
public:
    // Times are milliseconds of one steady clock.
    void Start(qint64 loginMs);
    // A new paper is on screen (F5, or the automatic load after a submission).
    void PaperShown(qint64 ms);
    // A called-back paper took the place of what was in hand.
    void CorrectionShown();
    // The server accepted a submission of the paper in hand.
    void Submitted(qint64 ms);

    int Papers() const { return static_cast<int>(m_durations.size()); }
    std::optional<double> MedianSeconds() const;
    // Nothing until time has passed since login.
    std::optional<double> PapersPerHour(qint64 nowMs) const;
    // "已交3份 中位42.5秒/份 每小时51.4份"; "-" for a figure there is none of yet.
    QString Text(qint64 nowMs) const;

private:
    qint64 m_login = 0;
    std::optional<qint64> m_shownAt;
    std::vector<qint64> m_durations;
};

} // namespace marking
