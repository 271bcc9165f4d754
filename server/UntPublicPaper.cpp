// The paper in hand: next paper, call-back, image addresses, page slots, information region.
#include "server/TextRules.h"
#include "server/UntPublic.h"

#include <stdexcept>

namespace {

// History and Tag texts come with "$" where "&" stands between pieces.
QString unpackAmpersands(QString text) {
    // Example: "a$b$c" becomes "a&b&c", so ReadTurnEntries can split the pieces on "&".
    return text.replace(QLatin1Char('$'), QLatin1Char('&'));
}

} // namespace

bool TPublicFuctionObject::GetQuestion() {
    try {
        const platform::XmlNode answer =
            ReadAnswer(EncodeSpaces(BaseUrl + "/GetQuestion?UserId=" + EncodeValue(UserId) +
                                    "&PermissionId=" + EncodeValue(PermissionId) +
                                    "&FixUserId=&IsGetFixQuestion=" + "&OperMac=" + EncodeValue(OperMac)));
        // Unlike CallBack, this leaves Tag and Mark holding whatever they held before.
        StudentId = TrimBlanks(answer.ChildValue("StudentId"));
        AllTurnInfo = unpackAmpersands(TrimBlanks(answer.ChildValue("AllTurnInfo")));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TPublicFuctionObject::CallBack(int serial) {
    try {
        const platform::XmlNode answer =
            ReadAnswer(EncodeSpaces(BaseUrl + "/CallBack?UserId=" + EncodeValue(UserId) + "&PermissionId=" +
                                    EncodeValue(PermissionId) + "&CallbackSerial=" + QString::number(serial) +
                                    "&OperMac=" + EncodeValue(OperMac)));
        StudentId = TrimBlanks(answer.ChildValue("StudentId"));
        AllTurnInfo = unpackAmpersands(TrimBlanks(answer.ChildValue("AllTurnInfo")));
        Tag = unpackAmpersands(TrimBlanks(answer.ChildValue("Tag")));
        Mark = TrimBlanks(answer.ChildValue("Mark"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

namespace {

// StudentIdLength characters from the 1-based StudentIdStart (fewer at the end of the text).
QString folderPart(const QString& studentId, int start, int length) {
    // Example: "ABCDEFGH", start 3, length 2 gives from 2 and the result "CD". A start of 0 or
    // below counts as 1.
    if (length <= 0) return {};
    const qsizetype from = start < 1 ? 0 : start - 1;
    if (from >= studentId.size()) return {};
    return studentId.mid(from, length);
}

} // namespace

QString TPublicFuctionObject::PageImageUrl(int n) const {
    return imageUrl(n, QString(), QString());
}

QString TPublicFuctionObject::FullPaperImageUrl(int n) const {
    // Custom-cut question groups keep whole pages apart, in an "info" folder and with an "F" suffix.
    if (CutMode == QStringLiteral("定制")) return imageUrl(n, QStringLiteral("info\\"), QStringLiteral("F"));
    return PageImageUrl(n);
}

QString TPublicFuctionObject::imageUrl(int n, const QString& folder, const QString& suffix) const {
    const QString sub = folderPart(StudentId, StudentIdStart, StudentIdLength);
    // The folder argument is inserted unencoded. With an empty folder and suffix, page 2 gives
    // ImageRoot\<first two chars of PermissionId>\<folder part>\<StudentId>_2.jpg.
    return BaseUrl + "/GetImageFile?File=" + EncodeValue(ImageRoot) + "\\" +
           EncodeValue(PermissionId.left(2)) + "\\" + folder + EncodeValue(sub) + "\\" +
           EncodeValue(StudentId) + "_" + QString::number(n) + suffix + ".jpg&UserId=" + EncodeValue(UserId) +
           "&OperMac=" + EncodeValue(OperMac);
}

void TPublicFuctionObject::ResetImageSlots() {
    // A PageNo of -1 marks the slot free.
    for (TImageSlot& slot : ImageSlots)
        slot = TImageSlot{-1, false};
}

// The search prefers a slot already holding the page, then the first slot not loaded, and falls
// back to 0. Example: slots {(-1,no),(3,yes),(5,yes)} give 2 for page 5 and 0 for page 7. An empty
// list also gives 0.
int TPublicFuctionObject::FindImageSlot(int page) const {
    for (qsizetype k = 0; k < ImageSlots.size(); ++k)
        if (ImageSlots[k].PageNo == page) return static_cast<int>(k);
    for (qsizetype k = 0; k < ImageSlots.size(); ++k)
        if (!ImageSlots[k].Loaded) return static_cast<int>(k);
    return 0;
}

bool TPublicFuctionObject::GetInfoParam() {
    try {
        if (!loadDocument(EncodeSpaces(BaseUrl + "/GetInfoParam?StudentId=" + EncodeValue(StudentId) +
                                       "&QuestionId=" + EncodeValue(QuestionId) +
                                       "&OperMac=" + EncodeValue(OperMac))))
            return false;
        // An answer without an answer element counts as success and leaves the Info fields
        // unchanged.
        if (Xml().TopLevelCount() < 2) return true;
        const platform::XmlNode answer = Xml().TopLevel(1);
        // Fields are written one by one, so an unreadable later value returns false with the
        // earlier ones already overwritten.
        InfoStartX = ReadInteger(answer.ChildValue("InfoStartX"));
        InfoStartY = ReadInteger(answer.ChildValue("InfoStartY"));
        InfoEndX = ReadInteger(answer.ChildValue("InfoEndX"));
        InfoEndY = ReadInteger(answer.ChildValue("InfoEndY"));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}
