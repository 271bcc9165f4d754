/*
 * Routes each decoded request to its handler through one path table, builds the Reply values the
 * handlers return, and formats the wire texts (history, tags, cut list, paper values) that
 * handlers embed in their answers. Answer and KindOfPath both read the same table, so a path's
 * handler and its answer kind are added together in one entry. Text replies are turned into GBK
 * bytes here, while XML and JPEG bodies arrive already encoded.
 */
#include "tools/demo-server/Protocol.h"

#include "platform/core/Gbk.h"

#include <map>

namespace demo {

namespace {

using Handler = Reply (*)(ServerContext&, const Query&);

// Built once on first use as a function-local static, whose initialisation C++ makes thread-safe,
// and only read afterwards. Keys are exact, case-sensitive paths that include the leading slash.
const std::map<QString, std::pair<Handler, AnswerKind>>& Handlers() {
    static const std::map<QString, std::pair<Handler, AnswerKind>> table = {
        {"/ValidateUser", {ValidateUser, AnswerKind::Xml}},
        {"/GetParam", {GetParam, AnswerKind::Xml}},
        {"/GetQuestion", {GetQuestion, AnswerKind::Xml}},
        {"/CallBack", {CallBack, AnswerKind::Xml}},
        {"/GetImageFile", {GetImageFile, AnswerKind::Jpeg}},
        {"/GetInfoParam", {GetInfoParam, AnswerKind::Xml}},
        {"/SaveSymbol", {SaveSymbol, AnswerKind::Text}},
        {"/SavePersonConfig", {SavePersonConfig, AnswerKind::Xml}},
        {"/ResetBufferByUser", {ResetBufferByUser, AnswerKind::Text}},
        {"/ChangePassword", {ChangePassword, AnswerKind::Text}},
        {"/StaticUser", {StaticUser, AnswerKind::Xml}},
        {"/StatSubject", {StatSubject, AnswerKind::Xml}},
        {"/QueryStatUserCount", {QueryStatUserCount, AnswerKind::Xml}},
        {"/QueryQuality", {QueryQuality, AnswerKind::Xml}},
        {"/QuerySubject", {QuerySubject, AnswerKind::Xml}},
        {"/QueryClass", {QueryClass, AnswerKind::Xml}},
        {"/QueryQuestion", {QueryQuestion, AnswerKind::Xml}},
        {"/GetCutParam", {GetCutParam, AnswerKind::Xml}},
        {"/QueryStQuestion", {QueryStQuestion, AnswerKind::Xml}},
    };
    return table;
}

// A piece of a history entry cannot hold the separators; they become their full-width forms.
QString HistoryPiece(QString text) {
    // Example: a marker named "a|b" goes out as "a" + U+FF5C + "b", so the '|' between entries and
    // the '$' between pieces stay unambiguous on the wire.
    return text.replace('|', QChar(0xFF5C)).replace('&', QChar(0xFF06)).replace('$', QChar(0xFF04));
}

} // namespace

Reply XmlReply(const QByteArray& document) {
    return {200, AnswerKind::Xml, document};
}
Reply TextReply(const QString& text) {
    return {200, AnswerKind::Text, platform::ToGbk(text)};
}
Reply JpegReply(const QByteArray& jpeg) {
    return {200, AnswerKind::Jpeg, jpeg};
}
Reply NotFound() {
    return {404, AnswerKind::None, {}};
}
Reply EmptyXml() {
    return {200, AnswerKind::Xml, {}};
}

std::string ContentType(AnswerKind kind) {
    // Xml and Text name GB2312 because their bodies are GBK bytes from ToGbk; None, the kind of
    // the 404 reply, falls through to plain text with no charset.
    switch (kind) {
    case AnswerKind::Xml:
        return "text/xml; charset=GB2312";
    case AnswerKind::Text:
        return "text/plain; charset=GB2312";
    case AnswerKind::Jpeg:
        return "image/jpeg";
    case AnswerKind::None:
        break;
    }
    return "text/plain";
}

Reply Answer(ServerContext& context, const Query& query) {
    const auto it = Handlers().find(query.Path());
    // A path missing from the table gets 404 with an empty body, and no handler runs.
    return it == Handlers().end() ? NotFound() : it->second.first(context, query);
}

AnswerKind KindOfPath(const QString& path) {
    const auto it = Handlers().find(path);
    // Unknown paths report None, the same kind NotFound uses, so a fault on such a path carries no
    // typed body.
    return it == Handlers().end() ? AnswerKind::None : it->second.second;
}

QString HistoryOnWire(const std::vector<Turn>& turns) {
    QStringList entries;
    for (const auto& t : turns)
        entries << HistoryPiece(t.marker) + '$' + HistoryPiece(t.score) + '$' + HistoryPiece(t.tag);
    // Example: turns (m1, 5, t) and (m2, 3, "") give "m1$5$t|m2$3$"; an empty list gives an empty
    // string.
    return entries.join('|');
}

QString TagOnWire(const QString& tag) {
    // Unlike HistoryPiece, this swaps each '&' for '$' directly, with no full-width form.
    return QString(tag).replace('&', '$');
}

// Each cut becomes "(cutNo,pageNo,left,top,right,bottom,imageNo)" with nothing between groups;
// corners come from position plus size, e.g. x=10, y=20, 100 wide, 50 high gives 10,20,110,70.
QString CutList(const Permission& p) {
    QString text;
    for (const auto& c : p.cuts)
        text += QStringLiteral("(%1,%2,%3,%4,%5,%6,%7)")
                    .arg(c.cutNo)
                    .arg(c.pageNo)
                    .arg(c.rect.x())
                    .arg(c.rect.y())
                    .arg(c.rect.x() + c.rect.width())
                    .arg(c.rect.y() + c.rect.height())
                    .arg(c.imageNo);
    return text;
}

// Positions are fixed and the cut parameters send the first eight, so inserting a value before the
// ninth would shift what they send; the ninth is always "0".
QStringList PaperValues(const DataSet& data, const Permission& p) {
    return {data.imageRoot,
            QString::number(data.studentIdStart),
            QString::number(data.studentIdLength),
            QString::number(data.pageCount),
            QString::number(p.pageViewCount),
            p.questionId,
            p.cutMode,
            p.maskInfo,
            QStringLiteral("0"),
            p.questionName};
}

} // namespace demo
