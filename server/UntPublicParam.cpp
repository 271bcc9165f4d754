// Question parameters of a permission: scoring, knowledge points, cuts, image storage.
#include "server/TextRules.h"
#include "server/UntPublic.h"

#include <stdexcept>

namespace {

// Every field GetParam writes, under the same names, so one list copies them either way.
struct HeldParams {
    // The member names mirror TPublicFuctionObject, so the one CopyParams template compiles in
    // both directions.
    QString PermissionId, ParamPermissionId;
    double MinScore = 0, FullMark = 0, ScoreStep = 0;
    int BasicValue3 = 0, BasicValue4 = 0;
    QString MarkType;
    int MarkTimes = 0, InputMode = 0;
    QList<TCutRecord> Cuts;
    QList<TSubQuestion> SubQuestions;
    QString ImageRoot;
    int StudentIdStart = 0, StudentIdLength = 0, PaperPageCount = 0, PageViewCount = 0;
    QString QuestionId, CutMode, MaskInfo, PaperValue8, QuestionTitle, MarkDesc;
    QList<TImageSlot> ImageSlots;
};

// A field that GetParam starts writing must be added both to HeldParams and here, or
// GetParamOrKeep will not restore it.
template <class To, class From> void CopyParams(To& to, const From& from) {
    to.PermissionId = from.PermissionId;
    to.ParamPermissionId = from.ParamPermissionId;
    to.MinScore = from.MinScore;
    to.FullMark = from.FullMark;
    to.ScoreStep = from.ScoreStep;
    to.BasicValue3 = from.BasicValue3;
    to.BasicValue4 = from.BasicValue4;
    to.MarkType = from.MarkType;
    to.MarkTimes = from.MarkTimes;
    to.InputMode = from.InputMode;
    to.Cuts = from.Cuts;
    to.SubQuestions = from.SubQuestions;
    to.ImageRoot = from.ImageRoot;
    to.StudentIdStart = from.StudentIdStart;
    to.StudentIdLength = from.StudentIdLength;
    to.PaperPageCount = from.PaperPageCount;
    to.PageViewCount = from.PageViewCount;
    to.QuestionId = from.QuestionId;
    to.CutMode = from.CutMode;
    to.MaskInfo = from.MaskInfo;
    to.PaperValue8 = from.PaperValue8;
    to.QuestionTitle = from.QuestionTitle;
    to.MarkDesc = from.MarkDesc;
    to.ImageSlots = from.ImageSlots;
}

} // namespace

bool TPublicFuctionObject::GetParam(const QString& permissionId) {
    // PermissionId changes before the request, so a failure leaves it at the new id. Clearing
    // ParamPermissionId keeps HoldsCurrentParams false until the whole answer is read.
    PermissionId = permissionId;
    // From here on the fields may hold a mix of two permissions until the answer is read to its end.
    ParamPermissionId.clear();
    try {
        const platform::XmlNode answer =
            ReadAnswer(EncodeSpaces(BaseUrl + "/GetParam?UserId=" + EncodeValue(UserId) + "&PermissionId=" +
                                    EncodeValue(permissionId) + "&OperMac=" + EncodeValue(OperMac)));

        const QStringList basic = SplitList(TrimBlanks(answer.ChildValue("Basic")), QStringLiteral(","));
        // Any count other than 8 keeps the previous scoring values without failing. A bad value
        // throws midway, after the earlier values were written.
        if (basic.size() == 8) {
            MinScore = ReadDecimal(basic[0]);
            FullMark = ReadDecimal(basic[1]);
            ScoreStep = ReadDecimal(basic[2]);
            BasicValue3 = ReadInteger(basic[3]);
            BasicValue4 = ReadInteger(basic[4]);
            MarkType = basic[5];
            MarkTimes = ReadInteger(basic[6]);
            InputMode = ReadInteger(basic[7]);
        }

        // Parentheses and commas all split. Example: "(1,0,10,20,300,400,1),(2,1,0,0,50,60,2)"
        // gives 14 pieces and 2 cuts. Integer division drops a trailing group of fewer than 7
        // pieces, so 15 pieces still give 2 cuts.
        const QStringList cut = SplitList(TrimBlanks(answer.ChildValue("Cut")), QStringLiteral("(),"));
        Cuts.resize(cut.size() / 7);
        for (qsizetype u = 0; u < Cuts.size(); ++u) {
            const qsizetype at = 7 * u;
            TCutRecord& c = Cuts[u];
            c.CutNo = ReadInteger(cut[at]);
            c.PageNo = ReadInteger(cut[at + 1]);
            c.CutLeft = ReadInteger(cut[at + 2]);
            c.CutTop = ReadInteger(cut[at + 3]);
            c.CutRight = ReadInteger(cut[at + 4]);
            c.CutBottom = ReadInteger(cut[at + 5]);
            c.ImageNo = ReadInteger(cut[at + 6]);
        }

        const QStringList sub =
            SplitList(TrimBlanks(answer.ChildValue("SubQuestion")), QStringLiteral("(),"));
        // Ten pieces make one knowledge point. SubId and SubName are taken untrimmed, and
        // FrameObject restarts at -1 for every entry.
        SubQuestions.resize(sub.size() / 10);
        for (qsizetype i = 0; i < SubQuestions.size(); ++i) {
            const qsizetype at = 10 * i;
            TSubQuestion& q = SubQuestions[i];
            q.SubId = sub[at];
            q.SubName = sub[at + 1];
            q.MinScore = ReadDecimal(sub[at + 2]);
            q.MaxScore = ReadDecimal(sub[at + 3]);
            q.ScoreX = ReadInteger(sub[at + 4]);
            q.ScoreY = ReadInteger(sub[at + 5]);
            q.FrameLeft = ReadInteger(sub[at + 6]);
            q.FrameTop = ReadInteger(sub[at + 7]);
            q.FrameRight = ReadInteger(sub[at + 8]);
            q.FrameBottom = ReadInteger(sub[at + 9]);
            q.FrameObject = -1;
        }

        const QStringList paper = SplitList(TrimBlanks(answer.ChildValue("Paper")), QStringLiteral(","));
        // Any count other than 10 keeps the previous storage and paper values.
        if (paper.size() == 10) {
            ImageRoot = paper[0];
            StudentIdStart = ReadInteger(paper[1]);
            StudentIdLength = ReadInteger(paper[2]);
            const int pages = ReadInteger(paper[3]);
            // The throw makes GetParam return false after ImageRoot and the StudentId slice were
            // already replaced.
            if (pages < 0 || pages > kMaxPageCount) throw std::runtime_error("page count out of range");
            PaperPageCount = pages;
            const int pageViews = ReadInteger(paper[4]);
            if (pageViews < 0 || pageViews > kMaxPageCount)
                throw std::runtime_error("page view count out of range");
            PageViewCount = pageViews;
            QuestionId = paper[5];
            CutMode = paper[6];
            MaskInfo = paper[7];
            PaperValue8 = paper[8];
            QuestionTitle = paper[9];
        }

        // Entry 0 keeps what it holds; a new one starts as page 0, not loaded.
        ImageSlots.resize(PageViewCount + 1);
        for (qsizetype k = 1; k < ImageSlots.size(); ++k)
            ImageSlots[k] = TImageSlot{0, false};

        MarkDesc = TrimBlanks(answer.ChildValue("MarkDesc"));
        // Set last, so only an answer read to its end marks the parameters current.
        ParamPermissionId = permissionId;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TPublicFuctionObject::GetParamOrKeep(const QString& permissionId) {
    HeldParams held;
    // Snapshots every field GetParam may write before the request.
    CopyParams(held, *this);
    if (GetParam(permissionId)) return true;
    // Restores PermissionId and ParamPermissionId as well, so HoldsCurrentParams answers as it did
    // before the call.
    CopyParams(*this, held);
    return false;
}

bool TPublicFuctionObject::HoldsCurrentParams() const {
    // An empty PermissionId never counts, even when ParamPermissionId is empty too.
    return !PermissionId.isEmpty() && ParamPermissionId == PermissionId;
}
