#pragma once
// The marking workstation: the window a marker works in all day. One paper at a time is shown in the main
// view; scores and annotations are vector objects on it until they are submitted.
//
// This header is shared by the concerns of the window; each concern keeps its members in its own section
// below and its member functions in its own .cpp file (UntMainWindow.cpp: frame, tool bars, docks, settings
// and lifecycle; PaperDisplay.cpp; ScorePanel.cpp; Marks.cpp; Submission.cpp; KeyboardEntry.cpp;
// ZoomHistory.cpp; CallBack.cpp; KeyMap.cpp; DisplayEnhance.cpp; Pace.cpp).
#include "marking/Pace.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class QToolBar;
class QToolButton;
class QWidget;
class TDockPanel;
class TPublicFuctionObject;

namespace platform {
class ImageView;
class ProfileFile;
} // namespace platform

namespace marking {
class PaperJournal;
}

// One row of a paper's marking history: the two shown pieces of an AllTurnInfo entry and that turn's Tag.
struct THist {
    QString First;
    QString Second;
    QString Tag;
};

class TFrmMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMainWindow(TPublicFuctionObject& context, QWidget* parent = nullptr);
    ~TFrmMainWindow() override;

    // Folder of "Config.InI" and "Comment.TXT" (marking::LocalFileFolderFor the executable's folder) unless
    // a test points it elsewhere.
    static void SetLocalFileFolder(const QString& folder);
    static QString LocalFileFolder();
    static QString ConfigFilePath();
    static QString CommentFilePath();

    TPublicFuctionObject& Context() { return context_; }

    // --- frame: tool bars ---
    QWidget* Panel1 = nullptr;
    QToolBar* RzToolbar1 = nullptr;
    QLabel* RzLabel1 = nullptr;
    QToolBar* RzToolbar2 = nullptr;
    QComboBox* ComboBoxException = nullptr;
    QComboBox* ComboBoxText = nullptr;
    QComboBox* ComboBoxCallBackNumber = nullptr;

    // --- frame: actions ---
    QAction* ActLoadPaper = nullptr;
    QAction* ActSavePaper = nullptr;
    QAction* ActViewPaperConfig = nullptr;
    QAction* ActViewOri = nullptr;
    QAction* ActCallBack = nullptr;
    QAction* ActExitSystem = nullptr;
    QAction* ActChangeMode = nullptr;
    QAction* ActStaticUser = nullptr;
    QAction* ActChangePassword = nullptr;
    QAction* ActSizeToLarge = nullptr;
    QAction* ActSizeToSmall = nullptr;
    QAction* ActSize100 = nullptr;
    QAction* ActSizeWidth = nullptr;
    QAction* ActSizeHeight = nullptr;
    QAction* ActRotate = nullptr;
    QAction* ActSymbolLine = nullptr;
    QAction* ActSymbolX = nullptr;
    QAction* ActPutEllipse = nullptr;
    QAction* ActPutBox = nullptr;
    QAction* ActPutText = nullptr;
    QAction* ActSetAllZero = nullptr;
    QAction* ActSetFullMark = nullptr;
    QAction* ActKeyMap = nullptr; // F1: the key map (KeyMap.cpp)

    // --- frame: dock site and panels ---
    // The dock site is the main window's left or right dock area; PanelLeft picks the side.
    Qt::DockWidgetArea GroupBarArea() const { return pnlGroupBarArea_; }
    TDockPanel* DockPanelFunction = nullptr; // "打分区"
    TDockPanel* DockPanelHist = nullptr;     // "评卷历史"
    TDockPanel* DockPanelview = nullptr;     // "缩略图"

    // --- frame: views ---
    platform::ImageView* ViewImageEnVect = nullptr;  // main view: the paper and its marks
    platform::ImageView* ViewImageEnVect1 = nullptr; // composition view, never visible
    platform::ImageView* MyImageEnView = nullptr;    // thumbnail in DockPanelview
    QTabWidget* WorkPageControl = nullptr;           // hidden holder of the page views

    // --- frame: status bar ---
    QLabel* LabelTeacher = nullptr;
    QLabel* LabelPermission = nullptr;
    QLabel* LabelStatus = nullptr;
    QLabel* LabelLineCount = nullptr;
    QLabel* LabelBoxCount = nullptr;
    QLabel* LabelEllipseCount = nullptr;
    QLabel* RzUserStatus = nullptr;

    // --- frame: lifecycle and window handlers ---
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void ActExitSystemExecute();
    void ActViewPaperConfigExecute();
    void ActStaticUserExecute();
    void ActChangePasswordExecute();
    void ActViewOriExecute();
    // True when the key was used here (the focused control does not get it).
    bool FormKeyDown(QKeyEvent* event);
    void DockPanelFunctionCloseQuery(bool& CanClose);
    void DockPanelHistCloseQuery(bool& CanClose);
    void DockPanelviewCloseQuery(bool& CanClose);
    // Aligns the dock site to the side PanelLeft asks for.
    void ApplyGroupBarSide();
    // A paper (loaded or called back) needs the question parameters of the current permission. When they
    // are not held (their request failed), they are requested again and the scoring panel built; false,
    // with the marker told, when they still do not come.
    bool EnsureQuestionParams();

    // State shared by every concern.
    bool PaperLoaded = false;

    // --- paper display ---
    QList<QWidget*> PageSheets;            // one tab sheet per page view, in WorkPageControl
    QList<platform::ImageView*> PageViews; // hidden views, one per image slot
    QString LoadStatusText;                // "提卷…毫秒切割…毫秒" of the picture in hand
    void ActLoadPaperExecute();
    void EnsurePageViews(int n);
    void ComposeCut(int i, platform::ImageView& target);
    void AddFrameLabels();
    // The picture of the paper in hand from its cuts, for a load and a call-back alike: into the main view
    // for one knowledge point, through the composition view with the frames painted in for more; the
    // thumbnail gets a copy. Empties LoadStatusText first (it stays empty without cuts).
    void BuildPaperPicture();
    platform::ImageView* SparePageView = nullptr; // fetches a page that has no page view of its own
    // The submitted paper's picture buffer, kept while the views show blank pictures, for the next paper to
    // be composed into: no fresh paper-sized allocation to fault in on the next load.
    QImage SparePicture;

    // --- score panel ---
    QLabel* ScorePanel = nullptr; // the total
    QGroupBox* GroupBoxMouse = nullptr;
    QGroupBox* GroupBoxInputEdits = nullptr;
    QTableWidget* CommonScoreGrid = nullptr;
    QTableWidget* SubQuestionGrid = nullptr;
    QList<QLineEdit*> ScoreEdits;
    QList<QLabel*> ScoreLabels;
    void RebuildScorePanel();
    void BuildScoreGrids(const QString& markConfig);
    void ApplyInputMode(int mode);
    void GridClickCell(int ARow, int ACol);
    void ActChangeModeExecute();
    void DockPanelFunctionResize();
    int ScorePanelRebuildDepth = 0; // a rebuild may run one nested rebuild (its own resize), no deeper

    // --- marks ---
    int LineCount = 0;
    int BoxCount = 0;
    int EllipseCount = 0;
    double RecountMarks();
    double SumPointMarks(int i);
    int CountPointMarks(int i);
    // Shows a total in ScorePanel and the three counters in their status panes.
    void ShowTotal(double total);
    void ShowCounters();
    void ViewImageEnVectNewObject(int hobj);
    void ViewImageEnVectMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint viewPos,
                                  QPoint imagePos);
    void ViewImageEnVectMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint viewPos,
                                QPoint imagePos);
    void ActSymbolXExecute();
    void ActSymbolLineExecute();
    void ActPutBoxExecute();
    void ActPutEllipseExecute();
    void ActPutTextExecute();

    // --- submission ---
    void ActSavePaperExecute();
    bool AllPointsMarked();
    QString OutOfRangePoints();
    QString BuildTag();
    QString BuildSubmarks();

    // --- keyboard entry ---
    // The window's event filter sends the key events of every edit in ScoreEdits here (install it with
    // edit->installEventFilter(this)): a key press runs MyEditKeyDown, then MyEditKeyPress for its
    // character; a release runs MyEditKeyUp. True from the first two: the key goes no further.
    bool MyEditKeyPress(QLineEdit* edit, QKeyEvent* event);
    bool MyEditKeyDown(QLineEdit* edit, QKeyEvent* event);
    void MyEditKeyUp(QLineEdit* edit, QKeyEvent* event);
    // Puts the text of edit i as the score mark at its knowledge point's anchor and shows the new total.
    void PutEditScore(int i);
    // The edit that got the last key press, and that key: a release counts only in the edit that got the
    // press (the release of a short-cut or of a key that moved the focus lands in an edit that did not).
    QPointer<QLineEdit> ScoreKeyDownEdit;
    int ScoreKeyDownKey = 0;
    void ActSetAllZeroExecute();
    void ActSetFullMarkExecute();
    int FindAnchorMark(int x, int y);

    // --- zoom and history ---
    QList<THist> HistList;
    QTableWidget* StringGridHist = nullptr;
    void ApplyZoomSetting();
    // The zoom the setting gives the main view for a picture of this size.
    double ZoomFor(QSize picture) const;
    void ViewImageEnVectViewChange(platform::ImageView& view, int kind);
    void ActSizeToLargeExecute();
    void ActSizeToSmallExecute();
    void ActSize100Execute();
    void ActSizeWidthExecute();
    void ActSizeHeightExecute();
    void ActRotateExecute();
    void FillHistory();
    // Replaces the marks on the main view by those of a Tag string.
    void ShowTagMarks(const QString& tag);
    // Fits the thumbnail to the height of its panel.
    void DockPanelviewResize();

    // --- call-back ---
    // The number sent with the call-back request: the selected item's index + 1, 0 without items.
    int CallBackNumber() const;
    // "1" .. BufferSize - 1 (none for a size of 1 or less), the first one selected.
    void FillCallBackNumbers(int bufferSize);
    void ActCallBackExecute();
    // Keyboard mode: each score edit shows the score recalled at its knowledge point's anchor (empty
    // where there is none).
    void ShowRecalledScores();
    void StringGridHistSelectCell(int ACol, int ARow, bool& CanSelect);

    // --- keys (KeyMap.cpp) ---
    // Gives the actions made so far their keys, and makes the key map's own action.
    void SetUpKeys();
    // At the first show, when every action of the window exists: moves keys as the marker's rebinding file
    // says and tells, once and in one message, what the file got wrong.
    void TakeKeyFile();
    // F1: the key map, listing every action as it is now.
    void ActKeyMapExecute();
    QString KeyFileInUse; // the rebinding file read at the first show

    // --- display enhancement (what is painted only: nothing composed, stored or sent changes) ---
    QAction* ActEnhanceStretch = nullptr;     // "对比度拉伸", Ctrl+Shift+L
    QAction* ActEnhanceDarken = nullptr;      // "加深浅色笔迹", Ctrl+Shift+D
    QAction* ActEnhanceInvert = nullptr;      // "反色显示", Ctrl+Shift+I
    QToolButton* btnDisplayEnhance = nullptr; // "显示增强": the tool-bar menu of the three
    // The actions' states onto the main view and the thumbnail.
    void ApplyDisplayEnhancement();
    // An action toggled: applied and remembered in "Config.InI".
    void DisplayEnhanceToggled();

    // --- pace (measured and shown here only; nothing is sent) ---
    // The clock of the pace pane in milliseconds; a test sets its own before it opens the window, an empty
    // one restores the steady clock.
    static void SetPaceClock(std::function<qint64()> clock);
    static qint64 PaceNow();
    marking::PaceMeter Pace;
    QLabel* LabelPace = nullptr;
    void ShowPace();

    // --- journal of the paper in hand (PaperJournal.cpp) ---
    marking::PaperJournal* Journal = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateActions();
    void CreateToolBars();
    void CreateDocks();
    void CreateViews();
    void CreateStatusBar();
    void FreezeStatusPanes();
    void ConnectActions();
    void LoadCommentPhrases();
    void CreateDisplayEnhancement();
    void CreatePacePane();
    platform::ProfileFile ConfigFile() const;

    TPublicFuctionObject& context_;
    Qt::DockWidgetArea pnlGroupBarArea_ = Qt::LeftDockWidgetArea;
    bool shown_ = false;
    // Whether a new phrase may rewrite "Comment.TXT" from the list, or must be added at its end so that
    // what the list does not hold of the file stays (see marking::ReadPhraseFile).
    bool phraseFileRewritable_ = true;
    // Statistics and password windows: made on first use, shown modelessly, freed with the workstation.
    QPointer<QWidget> staticUser_;
    QPointer<QWidget> changePassword_;
    QPointer<QWidget> keyMap_;
};
