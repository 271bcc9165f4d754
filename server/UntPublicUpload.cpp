// Uploads: scores and marks, personal settings, call-back buffer reset, password change.
#include "platform/core/Gbk.h"
#include "platform/core/Prompt.h"
#include "server/TextRules.h"
#include "server/UntPublic.h"

#include <stdexcept>

bool TPublicFuctionObject::SaveSymbol(const QString& submarks, const QString& tag, double mark,
                                      const QString& isExceptional, const QString& description) {
    // Submarks arrives encoded by the caller and goes out as it is.
    const QString url =
        BaseUrl + "/SaveSymbol?UserId=" + EncodeValue(UserId) + "&PermissionId=" + EncodeValue(PermissionId) +
        "&StudentId=" + EncodeValue(StudentId) + "&Mark=" + DecimalText(mark) + "&Submarks=" + submarks +
        "&Tag=" + EncodeValue(tag) + "&IsExceptional=" + EncodeValue(isExceptional) +
        "&Description=" + EncodeValue(description) + "&OperMac=" + EncodeValue(OperMac);
    try {
        // What the answer says is not judged, except that an answer without a word is none (the server that
        // stores the scores says so) and the server's own word for a refusal, "失败", is a refusal: a paper
        // given up on either would lose its marks.
        static const QByteArray refused = platform::ToGbk(QStringLiteral("失败"));
        const QByteArray answer = StripLineBreaks(Http().Get(url)).trimmed();
        if (answer.isEmpty() || answer == refused) throw std::runtime_error("no stored answer");
        return true;
    } catch (const std::exception&) {
        platform::Prompt::Current().Ask(QStringLiteral("交卷出错"));
        return false;
    }
}

bool TPublicFuctionObject::SavePersonConfig(const QString& markConfig, int bufferSize) {
    const QString url =
        EncodeSpaces(BaseUrl + "/SavePersonConfig?UserId=" + EncodeValue(UserId) +
                     "&PermissionId=" + EncodeValue(PermissionId) + "&MarkConfig=" + EncodeValue(markConfig) +
                     "&BufferSize=" + QString::number(bufferSize) + "&OperMac=" + EncodeValue(OperMac));
    // A transport error reaches the caller (the settings dialog reports it); faults of the answer do not.
    const QByteArray body = StripLineBreaks(Http().Get(url));
    if (TrimBlanks(QString::fromLatin1(body)).isEmpty()) return false;
    try {
        Xml().Clear();
        Xml().Load(body);
        if (Xml().TopLevelCount() <= 1) return false;
        const int p = FindCurrentPermission();
        if (p < 0) return false;
        Permissions[p].BufferSize = ReadInteger(Xml().TopLevel(1).ChildValue("BufferSize"));
        Permissions[p].MarkConfig = markConfig;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TPublicFuctionObject::ResetBufferByUser() {
    if (TrimBlanks(UserId).isEmpty()) return true;
    return ReadSuccessAnswer(BaseUrl + "/ResetBufferByUser?UserId=" + EncodeValue(UserId) +
                             "&OperMac=" + EncodeValue(OperMac));
}

bool TPublicFuctionObject::ChangePassword(const QString& newPassword) {
    const QString url = EncodeSpaces(
        BaseUrl + "/ChangePassword?UserId=" + EncodeValue(UserId) + "&OldPassword=" + EncodeValue(Password) +
        "&NewPassword=" + EncodeValue(newPassword) + "&OperMac=" + EncodeValue(OperMac));
    if (!ReadSuccessAnswer(url)) return false;
    Password = newPassword;
    return true;
}
