#pragma once
// Small widgets of the workstation frame: a dock panel that asks before it closes, a tool button that
// keeps a caption and hint of its own while it shows an action's state, and a guard that suspends a
// window's painting for a rebuild.
#include <QDockWidget>
#include <QToolButton>

#include <functional>

// A dockable side panel; it may float and move. Closing asks CloseQuery, which may refuse.
class TDockPanel : public QDockWidget {
    Q_OBJECT
public:
    TDockPanel(const QString& objectName, const QString& caption, QWidget* parent = nullptr);
    // A title bar with the caption alone, without the float button: the panel still floats and docks by
    // dragging its title or double-clicking it.
    void ShowCaptionOnly();

    std::function<void(bool& canClose)> CloseQuery;
    std::function<void()> Resized;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

// A tool button driven by an action (enabled state, icon, short-cut) that shows its own caption and hint
// where it has them; an empty text means "the action's".
class TActionButton : public QToolButton {
    Q_OBJECT
public:
    TActionButton(QAction* action, const QString& objectName, const QString& ownCaption = QString(),
                  const QString& ownHint = QString(), QWidget* parent = nullptr);

protected:
    void actionEvent(QActionEvent* event) override;

private:
    void ApplyOwnTexts();
    QString ownCaption_;
    QString ownHint_;
};

// Suspends a window's painting for a rebuild and resumes it however the rebuild ends; a rebuild inside
// another leaves the painting suspended for the outer one.
class PaintingSuspended {
public:
    explicit PaintingSuspended(QWidget* window) : window_(window), was_(window->updatesEnabled()) {
        window_->setUpdatesEnabled(false);
    }
    ~PaintingSuspended() { window_->setUpdatesEnabled(was_); }
    PaintingSuspended(const PaintingSuspended&) = delete;
    PaintingSuspended& operator=(const PaintingSuspended&) = delete;

private:
    QWidget* window_;
    bool was_;
};
