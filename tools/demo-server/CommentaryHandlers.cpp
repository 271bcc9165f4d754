// The commentary system's requests: subjects, classes, question groups, cuts and students.
#include "tools/demo-server/Protocol.h"
#include "tools/demo-server/XmlAnswer.h"

namespace demo {

// Answers with one "id:name" row for the demo subject, but only when UserId names a known account;
// otherwise the Subjects root comes back empty.
Reply QuerySubject(ServerContext& c, const Query& q) {
    XmlAnswer xml(QStringLiteral("Subjects"));
    if (c.data.FindAccount(q.Value(QStringLiteral("UserId")))) {
        xml.Open(QStringLiteral("Row"));
        xml.Element(QStringLiteral("Subject"), c.data.subjectId + ':' + c.data.subjectName);
        xml.Close();
    }
    return XmlReply(xml.Finish());
}

// Lists every class as "id:name", but only when SubjectId matches the demo subject exactly; any
// other id yields an empty root.
Reply QueryClass(ServerContext& c, const Query& q) {
    XmlAnswer xml(QStringLiteral("Classes"));
    if (q.Value(QStringLiteral("SubjectId")) == c.data.subjectId) {
        for (const auto& k : c.data.classes) {
            xml.Open(QStringLiteral("Row"));
            xml.Element(QStringLiteral("Class"), k.id + ':' + k.name);
            xml.Close();
        }
    }
    return XmlReply(xml.Finish());
}

// Emits one row per distinct question id, in permission order. The done list skips later
// permissions on a question already written.
Reply QueryQuestion(ServerContext& c, const Query& q) {
    XmlAnswer xml(QStringLiteral("Questions"));
    if (q.Value(QStringLiteral("SubjectId")) == c.data.subjectId) {
        QStringList done;
        for (const auto& p : c.data.permissions) {
            if (done.contains(p.questionId)) continue;
            done << p.questionId;
            xml.Open(QStringLiteral("Row"));
            xml.Element(QStringLiteral("QuestionId"), p.questionId);
            xml.Element(QStringLiteral("QuestionName"), p.questionName);
            xml.Close();
        }
    }
    return XmlReply(xml.Finish());
}

// An unknown question gets the empty XML reply instead of a CutParam root. The paper list is cut
// to at most its first eight values before being joined with commas.
Reply GetCutParam(ServerContext& c, const Query& q) {
    const Permission* p = c.data.FindQuestion(q.Value(QStringLiteral("Questionid")));
    if (!p) return EmptyXml();
    XmlAnswer xml(QStringLiteral("CutParam"));
    xml.Element(QStringLiteral("Cut"), CutList(*p));
    xml.Element(QStringLiteral("Paper"), PaperValues(c.data, *p).mid(0, 8).join(','));
    return XmlReply(xml.Finish());
}

// Only students of the requested class are listed, and none at all unless the question exists. A
// single state snapshot serves every row, so all rows see the same turns. Lastmark is the last
// turn's score, or empty when there are no turns.
Reply QueryStQuestion(ServerContext& c, const Query& q) {
    const QString questionId = q.Value(QStringLiteral("Questionid"));
    const QString classId = q.Value(QStringLiteral("ClassId"));
    XmlAnswer xml(QStringLiteral("Students"));
    if (c.data.FindQuestion(questionId)) {
        const auto snap = c.state.Snapshot();
        for (const auto& s : c.data.students) {
            if (s.classId != classId) continue;
            const auto turns = TurnsOf(c.data, snap, questionId, s.id);
            xml.Open(QStringLiteral("Row"));
            xml.Element(QStringLiteral("StudentId"), s.id);
            xml.Element(QStringLiteral("Name"), s.name);
            xml.Element(QStringLiteral("Lastmark"), turns.empty() ? QString() : turns.back().score);
            xml.Element(QStringLiteral("AllTurnInfo"), HistoryOnWire(turns));
            xml.Close();
        }
    }
    return XmlReply(xml.Finish());
}

} // namespace demo
