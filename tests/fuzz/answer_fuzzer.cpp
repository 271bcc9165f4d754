// The fuzz input is the body of a server answer. It goes through the XML reader on its own (every node,
// attribute and child value a request could ask for), then through every request that reads an answer,
// one after the other on the same context, as the client does. None of them may throw, and what they keep
// must stay within the bounds the windows rely on.
#include "FuzzSupport.h"
#include "platform/core/Prompt.h"
#include "platform/core/XmlDocument.h"
#include "server/TurnRecords.h"
#include "server/UntPublic.h"

#include <stdexcept>

namespace {

void Walk(const platform::XmlNode& node, int depth) {
    if (node.IsNull() || depth > 64) return;
    (void)node.Name();
    (void)node.Attribute(QStringLiteral("Name"));
    (void)node.Text();
    const int count = node.ChildCount();
    FUZZ_CHECK(count >= 0);
    for (int i = 0; i < count; ++i) {
        const platform::XmlNode child = node.Child(i);
        FUZZ_CHECK(!child.IsNull());
        try {
            (void)node.ChildValue(child.Name());
        } catch (const platform::XmlError&) {
            // that child holds elements
        }
        Walk(child, depth + 1);
    }
    FUZZ_CHECK(node.Child(count).IsNull());
    FUZZ_CHECK(node.Child(-1).IsNull());
}

void ReadDocument(const QByteArray& body) {
    platform::XmlDocument doc;
    try {
        doc.Load(body);
    } catch (const platform::XmlError&) {
        FUZZ_CHECK(doc.IsEmpty());
        return;
    }
    for (int i = 0; i < doc.TopLevelCount(); ++i)
        Walk(doc.TopLevel(i), 0);
    FUZZ_CHECK(doc.TopLevel(doc.TopLevelCount()).IsNull());
}

void CheckParams(const TPublicFuctionObject& c) {
    FUZZ_CHECK(c.PageViewCount >= 0 && c.PageViewCount <= 1024);
    FUZZ_CHECK(c.ImageSlots.size() == c.PageViewCount + 1);
    for (const TSubQuestion& q : c.SubQuestions)
        FUZZ_CHECK(q.FrameObject == -1);
}

void RunRequests(const QByteArray& body) {
    fuzz::SetAnswer(body);
    platform::HttpClient http;
    platform::XmlDocument xml;
    TPublicFuctionObject c(http, xml);
    c.BaseUrl = QStringLiteral("http://127.0.0.1:9");
    c.ServerAddress = QStringLiteral("127.0.0.1:9");

    (void)c.LoadAnswer(QStringLiteral("/Any"), nullptr);
    (void)c.ValidateUser(QStringLiteral("u1"), QStringLiteral("p 1"), QStringLiteral("1"));
    c.PermissionId = c.Permissions.isEmpty() ? QStringLiteral("01") : c.Permissions.first().PermissionId;
    FUZZ_CHECK(c.FindCurrentPermission() >= (c.Permissions.isEmpty() ? -1 : 0));

    if (c.GetParam(c.PermissionId)) {
        CheckParams(c);
        FUZZ_CHECK(c.HoldsCurrentParams() || c.PermissionId.isEmpty());
    }
    // A failed request keeps the parameters in force, field for field.
    const int pageViews = c.PageViewCount;
    const qsizetype slotCount = c.ImageSlots.size(), cuts = c.Cuts.size(), points = c.SubQuestions.size();
    const QString permission = c.PermissionId;
    if (c.GetParamOrKeep(QStringLiteral("02"))) {
        CheckParams(c);
    } else {
        FUZZ_CHECK(c.PageViewCount == pageViews && c.ImageSlots.size() == slotCount &&
                   c.Cuts.size() == cuts && c.SubQuestions.size() == points && c.PermissionId == permission);
    }

    (void)c.GetQuestion();
    (void)c.CallBack(3);
    // What the workstation does with a called-back paper: its history rows and the marks of its Tag.
    for (const TTurnEntry& entry : ReadTurnEntries(c.AllTurnInfo))
        (void)entry.Tag.size();
    try {
        ReadWorkstationMarks(c.Tag, [](const TStoredMark&) {});
    } catch (const std::runtime_error&) {
    }
    // The image addresses are built from the student id and the folder rule the answer gave.
    for (int n = 0; n <= c.PaperPageCount && n < 4; ++n) {
        (void)c.PageImageUrl(n);
        (void)c.FullPaperImageUrl(n);
        const int slot = c.FindImageSlot(n);
        FUZZ_CHECK(slot >= 0 && (slot == 0 || slot < c.ImageSlots.size()));
    }
    (void)c.GetInfoParam();

    // The score upload judges only whether the answer says anything; a blank one is told, once.
    platform::ScriptedPrompt prompt;
    const bool saved =
        c.SaveSymbol(QStringLiteral("1,2"), QStringLiteral("0;1;2;3"), 3, QStringLiteral("0"), QString());
    FUZZ_CHECK(prompt.calls.size() == (saved ? 0 : 1));
    try {
        (void)c.SavePersonConfig(QStringLiteral("|0|1|"), 5);
    } catch (const platform::HttpError&) {
    }
    (void)c.ResetBufferByUser();
    (void)c.ChangePassword(QStringLiteral("new"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const QByteArray body = fuzz::Bytes(data, size);
    ReadDocument(body);
    RunRequests(body);
    return 0;
}
