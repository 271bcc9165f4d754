#pragma once
// The marking server's requests: one handler per request path, each turning a decoded query
// into the answer the client expects.
#include "tools/demo-server/DataSet.h"
#include "tools/demo-server/ImageStore.h"
#include "tools/demo-server/MarkingState.h"
#include "tools/demo-server/Query.h"

#include <QByteArray>

#include <string>

namespace demo {

enum class AnswerKind { Xml, Text, Jpeg, None };

struct Reply {
    int status = 200;
    AnswerKind kind = AnswerKind::None;
    QByteArray body;
};

Reply XmlReply(const QByteArray& document);
Reply TextReply(const QString& text); // GBK
Reply JpegReply(const QByteArray& jpeg);
Reply NotFound();
// A 200 answer with an empty body: the client takes it as a failed request.
Reply EmptyXml();
std::string ContentType(AnswerKind kind);

struct ServerContext {
    const DataSet& data;
    MarkingState& state;
    ImageStore& images;
};

// The answer to a request; 404 for a path the server does not know.
Reply Answer(ServerContext& context, const Query& query);
// What kind of answer a path gives (for faults that must look like that kind).
AnswerKind KindOfPath(const QString& path);

// Texts on the wire: history entries with "$" between their pieces, Tag strings with "$" for "&".
QString HistoryOnWire(const std::vector<Turn>& turns);
QString TagOnWire(const QString& tag);
// The "Cut" list of the question parameters.
QString CutList(const Permission& p);
// The ten "Paper" values of the question parameters (the cut parameters send the first eight).
QStringList PaperValues(const DataSet& data, const Permission& p);

// The handlers, by group.
Reply ValidateUser(ServerContext& c, const Query& q);
Reply GetParam(ServerContext& c, const Query& q);
Reply GetQuestion(ServerContext& c, const Query& q);
Reply CallBack(ServerContext& c, const Query& q);
Reply GetImageFile(ServerContext& c, const Query& q);
Reply GetInfoParam(ServerContext& c, const Query& q);
Reply SaveSymbol(ServerContext& c, const Query& q);
Reply SavePersonConfig(ServerContext& c, const Query& q);
Reply ResetBufferByUser(ServerContext& c, const Query& q);
Reply ChangePassword(ServerContext& c, const Query& q);
Reply StaticUser(ServerContext& c, const Query& q);
Reply StatSubject(ServerContext& c, const Query& q);
Reply QueryStatUserCount(ServerContext& c, const Query& q);
Reply QueryQuality(ServerContext& c, const Query& q);
Reply QuerySubject(ServerContext& c, const Query& q);
Reply QueryClass(ServerContext& c, const Query& q);
Reply QueryQuestion(ServerContext& c, const Query& q);
Reply GetCutParam(ServerContext& c, const Query& q);
Reply QueryStQuestion(ServerContext& c, const Query& q);

} // namespace demo
