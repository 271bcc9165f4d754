#pragma once
// The commentary viewer: a reviewer picks a subject, a class and a question group, then a student of the
// class, and sees that student's answer with the scores and marks of each marking turn.
//
// UntViewTeach.cpp: layout, zoom, exit and close; ViewTeachSelection.cpp: the selection chain and its
// requests; ViewTeachDisplay.cpp: composing the chosen student's answer and the turn box.
#include "server/UntPublic.h"

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

class QCloseEvent;
class QComboBox;
class QShowEvent;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace platform {
class ImageView;
}

// One question group of the commentary viewer.
struct T_MyQuestionRecord {
    QString QuestionId;
    QString QuestionName;
};

class TFrmViewTech : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmViewTech(TPublicFuctionObject& context, QWidget* parent = nullptr);
    ~TFrmViewTech() override;

    // Columns of the student list: the id (the item's caption, kept 1 pixel wide), name, last score, and
    // the marking turns ("AllTurnInfo" with "&" between pieces), which only the display reads.
    enum StudentColumn { kIdColumn, kNameColumn, kScoreColumn, kTurnsColumn, kColumnCount };

    // --- layout ---
    QToolBar* RzToolbar1 = nullptr;
    QToolButton* RzToolButton20 = nullptr; // "退出"
    QComboBox* ComboBoxSubject = nullptr;
    QComboBox* ComboBoxClass = nullptr;
    QComboBox* ComboBoxQuestionId = nullptr;
    QComboBox* ComboBoxTurn = nullptr;
    QToolButton* RzToolButton1 = nullptr; // zoom in
    QToolButton* RzToolButton2 = nullptr; // zoom out
    QToolButton* RzToolButton3 = nullptr; // zoom out
    QSplitter* Splitter = nullptr;
    QWidget* Panel1 = nullptr;
    QTreeWidget* ListView = nullptr; // student id, name, last score, marking turns (hidden column)
    QTabWidget* WorkPageControl = nullptr;
    platform::ImageView* ImageEnVect = nullptr; // the display view

    // --- window state ---
    QList<TImageSlot> PageSlots;            // PageViewCount + 1 entries
    QList<TCutRecord> CutList;              // cuts of the chosen question group
    QList<T_MyQuestionRecord> QuestionList; // one per item of ComboBoxQuestionId
    QList<platform::ImageView*> PageViews;  // hidden work views, one per page view
    QList<QWidget*> PageSheets;             // their sheets on WorkPageControl
    QStringList TurnMarks;                  // marks string of each turn of the student shown last
    // Fetches a page that has no page view of its own (more pages than page views).
    platform::ImageView* SparePageView = nullptr;

    // --- handlers ---
    void FormShow();
    void FormCloseQuery(bool& CanClose);
    void ComboBoxSubjectChange();
    void ComboBoxClassChange();
    void ComboBoxQuestionIdChange();
    void ComboBoxTurnClick();
    // Runs for an item that gains the selection and for one that loses it; only the first is displayed, so
    // a switch fetches the new student's images alone and clearing the selection fetches nothing.
    void ListViewSelectItem(QTreeWidgetItem* Item, bool Selected);
    void RzToolButton1Click();
    void RzToolButton2Click();
    void RzToolButton3Click();
    void RzToolButton20Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildLayout();
    // --- selection chain ---
    // GETs `url` and parses the answer into the shared document; throws on a transport or parse failure
    // (an empty answer is a parse failure).
    void LoadDocument(const QString& url);
    // Fills `box` with element `element` of every row of the answer, no item chosen; an empty answer, one
    // without rows and any error before the rows leave the box as it was.
    void FillBoxFrom(QComboBox& box, const QString& url, const QString& element);
    void LoadCutParameters();
    void AdjustPageViews();
    void LoadStudents();
    // --- display ---
    void DisplayStudent(const QTreeWidgetItem& item);
    // Every cut of CutList stacked into the display view's picture.
    void ComposeCuts();
    platform::ImageView& PageViewFor(const TCutRecord& cut, bool automatic);
    void FillTurns(const QString& turnInfo);
    void DrawTurn(int index);

    TPublicFuctionObject& context_;
};
