#pragma once
// Small widgets of the workstation frame: a dock panel that asks before it closes, and a tool button that
// keeps a caption and hint of its own while it shows an action's state.
#include <QDockWidget>
#include <QToolButton>

#include <functional>

// A dockable side panel; it may float and move. Closing asks CloseQuery, which may refuse.
class TDockPanel : public QDockWidget {
    Q_OBJECT
public:
    TDockPanel(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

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
