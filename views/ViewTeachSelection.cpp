// The commentary viewer's selection chain: subjects at show time, then classes, question groups with their
// cut parameters, and the students of the class. Every request fails silently: what was changed before
// the failure stays changed, the rest stays as it was.
#include "views/UntViewTeach.h"

#include "platform/core/Http.h"
#include "platform/core/XmlDocument.h"
#include "platform/ui/ImageView.h"
#include "server/TextRules.h"

#include <QComboBox>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace {

const QColor kPageViewBackground(235, 242, 255);

// The id of a box item "code:name": the text before the first ":", empty without one.
QString ItemId(const QString& text) {
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : text.left(colon);
}

// The element children of an answer's root: text and comments between the rows are no rows.
QList<platform::XmlNode> Rows(const platform::XmlNode& root) {
    QList<platform::XmlNode> rows;
    for (int i = 0; i < root.ChildCount(); ++i) {
        const platform::XmlNode child = root.Child(i);
        if (!child.Name().startsWith(QLatin1Char('#'))) rows.append(child);
    }
    return rows;
}

// The trimmed text of a child element that must be there.
QString Value(const platform::XmlNode& node, const QString& name) {
    for (const platform::XmlNode& child : Rows(node))
        if (child.Name() == name) return TrimBlanks(node.ChildValue(name));
    throw std::runtime_error("missing element " + name.toStdString());
}

// The seven numbers of a cut in the order the server packs them.
constexpr int TCutRecord::*kCutFields[] = {&TCutRecord::CutNo,  &TCutRecord::PageNo,   &TCutRecord::CutLeft,
                                           &TCutRecord::CutTop, &TCutRecord::CutRight, &TCutRecord::CutBottom,
                                           &TCutRecord::ImageNo};
constexpr int kCutFieldCount = static_cast<int>(std::size(kCutFields));

} // namespace

void TFrmViewTech::LoadDocument(const QString& url) {
    const QByteArray body = TPublicFuctionObject::StripLineBreaks(context_.Http().Get(url));
    context_.Xml().Clear();
    context_.Xml().Load(body);
}

void TFrmViewTech::FillBoxFrom(QComboBox& box, const QString& url, const QString& element) {
    try {
        const QList<platform::XmlNode> rows = Rows(context_.ReadAnswer(url));
        if (rows.isEmpty()) return;
        box.clear();
        const auto noChoice = qScopeGuard([&box] { box.setCurrentIndex(-1); });
        for (const platform::XmlNode& row : rows)
            box.addItem(Value(row, element));
    } catch (const std::exception&) {
    }
}

void TFrmViewTech::FormShow() {
    FillBoxFrom(*ComboBoxSubject,
                TPublicFuctionObject::EncodeSpaces(
                    context_.BaseUrl +
                    "/QuerySubject?UserId=" + TPublicFuctionObject::EncodeValue(context_.UserId) +
                    "&OperMac=" + TPublicFuctionObject::EncodeValue(context_.OperMac)),
                QStringLiteral("Subject"));
}

void TFrmViewTech::ComboBoxSubjectChange() {
    // The later boxes keep what they hold until the reviewer picks a class.
    FillBoxFrom(*ComboBoxClass,
                TPublicFuctionObject::EncodeSpaces(
                    context_.BaseUrl + "/QueryClass?SubjectId=" +
                    TPublicFuctionObject::EncodeValue(ItemId(ComboBoxSubject->currentText())) +
                    "&OperMac=" + TPublicFuctionObject::EncodeValue(context_.OperMac)),
                QStringLiteral("Class"));
}

void TFrmViewTech::ComboBoxClassChange() {
    // Question groups belong to the subject, not to the class.
    const QString url = TPublicFuctionObject::EncodeSpaces(
        context_.BaseUrl + "/QueryQuestion?SubjectId=" +
        TPublicFuctionObject::EncodeValue(ItemId(ComboBoxSubject->currentText())) +
        "&OperMac=" + TPublicFuctionObject::EncodeValue(context_.OperMac));
    try {
        LoadDocument(url);
        // Once the answer has parsed, the boxes of the previous class's question groups go.
        ComboBoxQuestionId->clear();
        // A refilled box names no question group until the reviewer picks one (adding selects the first).
        const auto noChoice = qScopeGuard([this] { ComboBoxQuestionId->setCurrentIndex(-1); });
        ComboBoxTurn->clear();
        ComboBoxTurn->setEnabled(false);
        const platform::XmlDocument& xml = context_.Xml();
        if (xml.TopLevelCount() < 2) return;
        const QList<platform::XmlNode> rows = Rows(xml.TopLevel(1));
        QuestionList.resize(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QuestionList[i] = T_MyQuestionRecord{Value(rows[i], QStringLiteral("QuestionId")),
                                                 Value(rows[i], QStringLiteral("QuestionName"))};
            ComboBoxQuestionId->addItem(QuestionList[i].QuestionName);
        }
    } catch (const std::exception&) {
    }
}

void TFrmViewTech::ComboBoxQuestionIdChange() {
    const int index = ComboBoxQuestionId->currentIndex();
    if (index < 0 || index >= QuestionList.size()) return;
    // Image paths take their group folder from the permission id.
    context_.QuestionId = QuestionList[index].QuestionId;
    context_.PermissionId = QuestionList[index].QuestionId;
    LoadCutParameters();
    AdjustPageViews();
    // Nobody is displayed until a student of the new question group is picked.
    ListView->clearSelection();
    TurnMarks.clear();
    ComboBoxTurn->clear();
    ComboBoxTurn->setEnabled(false);
    ImageEnVect->BlankImage();
    ImageEnVect->RemoveAllObjects();
    LoadStudents();
}

void TFrmViewTech::LoadCutParameters() {
    try {
        const platform::XmlNode root = context_.ReadAnswer(TPublicFuctionObject::EncodeSpaces(
            "http://" + context_.ServerAddress +
            "/GetCutParam?Questionid=" + TPublicFuctionObject::EncodeValue(context_.QuestionId) +
            "&OperMac=" + TPublicFuctionObject::EncodeValue(context_.OperMac)));

        const QStringList cut = SplitList(Value(root, QStringLiteral("Cut")), QStringLiteral("(),"));
        CutList.resize(cut.size() / kCutFieldCount);
        for (qsizetype d = 0; d < CutList.size(); ++d)
            for (int f = 0; f < kCutFieldCount; ++f)
                CutList[d].*kCutFields[f] = ReadInteger(cut[d * kCutFieldCount + f]);

        const QStringList paper = SplitList(Value(root, QStringLiteral("Paper")), QStringLiteral(","));
        if (paper.size() == 8) {
            context_.ImageRoot = paper[0];
            context_.StudentIdStart = ReadInteger(paper[1]);
            context_.StudentIdLength = ReadInteger(paper[2]);
            const int pages = ReadInteger(paper[3]);
            if (pages < 0 || pages > TPublicFuctionObject::kMaxPageCount)
                throw std::runtime_error("page count out of range");
            context_.PaperPageCount = pages;
            const int pageViews = ReadInteger(paper[4]);
            if (pageViews < 0 || pageViews > TPublicFuctionObject::kMaxPageCount)
                throw std::runtime_error("page view count out of range");
            context_.PageViewCount = pageViews;
            context_.CutMode = paper[6];
        }

        // Entry 0 keeps what it holds.
        PageSlots.resize(context_.PageViewCount + 1);
        for (qsizetype k = 1; k < PageSlots.size(); ++k)
            PageSlots[k] = TImageSlot{0, false};
    } catch (const std::exception&) {
    }
}

void TFrmViewTech::AdjustPageViews() {
    const int n = std::clamp(context_.PageViewCount, 0, TPublicFuctionObject::kMaxPageCount);
    for (int b = static_cast<int>(PageViews.size()); b < n; ++b) {
        auto* sheet = new QWidget(WorkPageControl);
        sheet->setObjectName(QStringLiteral("PageSheet%1").arg(b));
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new platform::ImageView(sheet);
        view->setObjectName(QStringLiteral("PageView%1").arg(b));
        view->SetBackground(kPageViewBackground);
        view->SetScrollBarsVisible(false);
        view->viewport()->setCursor(Qt::PointingHandCursor);
        view->SetHttpClient(&context_.Http());
        layout->addWidget(view);
        WorkPageControl->setTabToolTip(WorkPageControl->addTab(sheet, QString::number(b + 1)),
                                       QString::number(b));
        PageSheets.append(sheet);
        PageViews.append(view);
    }
    while (PageViews.size() > n) {
        delete PageViews.takeLast();
        delete PageSheets.takeLast();
    }
    if (WorkPageControl->count() > 0) WorkPageControl->setCurrentIndex(0);
}

void TFrmViewTech::LoadStudents() {
    const QString url = TPublicFuctionObject::EncodeSpaces(
        "http://" + context_.ServerAddress +
        "/QueryStQuestion?Questionid=" + TPublicFuctionObject::EncodeValue(context_.QuestionId) +
        "&ClassId=" + TPublicFuctionObject::EncodeValue(ItemId(ComboBoxClass->currentText())) +
        "&OperMac=" + TPublicFuctionObject::EncodeValue(context_.OperMac));
    try {
        LoadDocument(url);
        const platform::XmlDocument& xml = context_.Xml();
        if (xml.TopLevelCount() < 2) return;
        {
            const QSignalBlocker quiet(ListView->selectionModel());
            ListView->clear();
        }
        for (const platform::XmlNode& row : Rows(xml.TopLevel(1))) {
            // In column order: id, name, last score, marking turns.
            const QStringList texts = {
                Value(row, QStringLiteral("StudentId")), Value(row, QStringLiteral("Name")),
                Value(row, QStringLiteral("Lastmark")),
                Value(row, QStringLiteral("AllTurnInfo")).replace(QLatin1Char('$'), QLatin1Char('&'))};
            new QTreeWidgetItem(ListView, texts);
        }
    } catch (const std::exception&) {
    }
}
