#pragma once
// The demo server's fixed data set: accounts, permissions with their question parameters,
// classes and students, the answer-sheet layout and the earlier marking turns.
// Everything is derived from the resolution of the scanned pages, so the same data set
// serves 200 dpi pages for the demo and 300 dpi pages for the benchmark.
#include <QRect>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

namespace demo {

struct Account {
    QString userId;
    QString password;
    QString name;
    bool reviewerOnly = false; // may log in to the commentary system only
    QStringList permissionIds; // in the order of the login answer
};

struct KnowledgePoint {
    QString subId;
    QString subName;
    double minScore = 0;
    double maxScore = 0;
    int scoreX = 0;
    int scoreY = 0;
    QRect frame; // in pixels of the stacked picture; right/bottom edges exclusive
};

struct Cut {
    int cutNo = 0;
    int pageNo = 0;
    QRect rect; // on the page image; right/bottom edges exclusive
    int imageNo = 0;
};

struct Permission {
    QString permissionId;
    QString permissionName;
    QString questionId;
    QString questionName;
    QString cutMode;
    QString maskInfo;
    QString markType;
    int markTimes = 1;
    int inputMode = 0;
    double minScore = 0;
    double fullMark = 0;
    double scoreStep = 1;
    int pageViewCount = 1;
    QString markDesc;
    QString markConfig; // the marker's common scores before any change
    int bufferSize = 10;
    std::vector<KnowledgePoint> points;
    std::vector<Cut> cuts;
};

struct Student {
    QString id;
    QString name;
    QString classId;
};

struct SchoolClass {
    QString id;
    QString name;
};

// One marking turn of a paper: who marked it, the score and the marks (Tag format).
struct Turn {
    QString marker;
    QString score;
    QString tag;
};

// Regions of the printed answer sheet in millimetres (A4, 210 x 297).
struct SheetLayout {
    QRectF infoBox{15, 20, 180, 28};
    QRectF q3Blank1{15, 60, 180, 22};
    QRectF q3Blank2{15, 84, 180, 22};
    QRectF q17Page1{15, 114, 180, 162};
    QRectF q17Page2{15, 20, 180, 92};
    QRectF q20Part1{15, 122, 180, 72};
    QRectF q20Part2{15, 198, 180, 72};
};

struct DataSet {
    int dpi = 200;
    QSize pageSize; // pixels
    SheetLayout layout;
    QString imageRoot;
    QString subjectId;
    QString subjectName;
    int studentIdStart = 5;
    int studentIdLength = 2;
    int pageCount = 2;
    std::vector<Account> accounts;
    std::vector<Permission> permissions;
    std::vector<SchoolClass> classes;
    std::vector<Student> students;                     // every student; also the order papers are handed out
    std::map<QString, std::vector<Turn>> earlierTurns; // key: questionId + "/" + studentId

    int Px(double mm) const;
    QRect PxRect(const QRectF& mm) const;
    QRect InfoRegion() const { return PxRect(layout.infoBox); }

    const Account* FindAccount(const QString& userId) const;
    const Permission* FindPermission(const QString& permissionId) const;
    const Student* FindStudent(const QString& studentId) const;
    // The question group with this id (the first permission of it).
    const Permission* FindQuestion(const QString& questionId) const;
    // The image folder of a student: the part of the id the image paths use.
    QString FolderOf(const QString& studentId) const;
    // Page and region of an image of its own (cut modes other than "自动"), or null.
    const Cut* FindCutImage(int imageNo) const;
    std::vector<Turn> EarlierTurns(const QString& questionId, const QString& studentId) const;
};

// The demo data set at the given resolution with `studentsPerClass` students in each of two classes and
// answer sheets of `pageCount` pages (at least two).
DataSet BuildDataSet(int dpi = 200, int studentsPerClass = 4, int pageCount = 2);

// General decimal text: shortest form, up to 15 significant digits, no trailing zeros.
QString DecimalText(double value);

} // namespace demo
