// Login and the permissions it returns.
#include "platform/core/Http.h"
#include "server/TextRules.h"
#include "server/UntPublic.h"

#include <stdexcept>

bool TPublicFuctionObject::ValidateUser(const QString& userId, const QString& password, const QString& type) {
    // Reset first, so a fault from an earlier attempt cannot show with this attempt's outcome.
    LoginFault = TLoginFault::None;
    bool answerRead = false;
    try {
        const platform::XmlNode answer = ReadAnswer(EncodeSpaces(
            BaseUrl + "/ValidateUser?UserId=" + EncodeValue(userId) + "&Password=" + EncodeValue(password) +
            "&OperMac=" + EncodeValue(OperMac) + "&Type=" + EncodeValue(type) + "&Version=7,0,43,0"));
        // UserId and Password are stored as soon as an answer parses, even when the server then
        // refuses the login.
        UserId = userId;
        Password = password;
        UserName = TrimBlanks(answer.Attribute("Name"));
        Descrip = TrimBlanks(answer.Attribute("Descrip"));
        // Records that Descrip came from this answer; the generic catch uses it to decide whether
        // the server's message is worth showing.
        answerRead = true;
        if (TrimBlanks(answer.Attribute("Login")) == QLatin1String("F")) {
            LoggedIn = false;
            return false;
        }
        const int count = answer.ChildCount();
        // If ReadInteger throws on one BufferSize, the list stays partly filled and the generic
        // catch decides the fault.
        Permissions.resize(count);
        for (int i = 0; i < count; ++i) {
            const platform::XmlNode node = answer.Child(i);
            TMyPermissionRecord& record = Permissions[i];
            record.PermissionId = TrimBlanks(node.ChildValue("PermissionId"));
            record.PermissionName = TrimBlanks(node.ChildValue("PermissionName"));
            record.MarkConfig = TrimBlanks(node.ChildValue("MarkConfig"));
            record.BufferSize = ReadInteger(TrimBlanks(node.ChildValue("BufferSize")));
        }
        if (Permissions.isEmpty()) {
            // The default message is used only when the server gave none.
            if (Descrip.isEmpty()) Descrip = QStringLiteral("您没有批阅权限,请联系管理员");
            LoggedIn = false;
            return false;
        }
        LoggedIn = true;
        return true;
    } catch (const platform::HttpError&) {
        LoginFault = TLoginFault::Unreachable;
        LoggedIn = false;
        return false;
    } catch (const std::exception&) {
        // A malformed answer: the server's message, when it sent one, still says why.
        if (!answerRead || Descrip.isEmpty()) LoginFault = TLoginFault::UnreadableAnswer;
        LoggedIn = false;
        return false;
    }
}

// Returns the first match. It returns -1 when nothing matches, including for an empty list.
int TPublicFuctionObject::FindCurrentPermission() const {
    for (qsizetype i = 0; i < Permissions.size(); ++i)
        if (Permissions[i].PermissionId == PermissionId) return static_cast<int>(i);
    return -1;
}
