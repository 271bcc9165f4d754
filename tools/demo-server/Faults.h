#pragma once
// Faults injected per request path, for the end-to-end tests of the client: an HTTP error or any other
// status, an empty body, a broken body, a late answer, the server's own error answer, a paper answer
// without a student, an XML answer without its declaration or in another encoding than it declares, a
// connection closed without an answer, and broken page images (cut off, garbled, absurd dimensions).
#include "tools/demo-server/Protocol.h"

#include <QString>

#include <map>
#include <mutex>
#include <optional>

namespace demo {

struct Fault {
    enum class Kind {
        Status500,
        Status,
        Empty,
        Malformed,
        Delay,
        Error,
        EmptyStudentId,
        NoDeclaration,
        WrongEncoding,
        Drop,
        TruncatedJpeg,
        CorruptJpeg,
        HugeJpeg,
    };
    Kind kind = Kind::Status500;
    int delayMs = 0;
    int status = 500; // of Kind::Status
};

// "500", "status:NNN" (100 to 599), "empty", "malformed", "delay:MS", "error", "empty-id", "nodecl",
// "wrong-encoding", "drop", "truncated-jpeg", "corrupt-jpeg" or "huge-jpeg".
std::optional<Fault> ParseFault(const QString& text);

class FaultTable {
public:
    // `times` < 0: until cleared; otherwise only the next `times` requests of the path.
    bool Set(const QString& path, const QString& kind, int times = -1);
    // "PATH=KIND"
    bool Set(const QString& assignment);
    void Clear(const QString& path);
    void ClearAll();
    // The fault for a request of this path, counting it as used.
    std::optional<Fault> Take(const QString& path);

private:
    struct Entry {
        Fault fault;
        int remaining = -1;
    };
    std::mutex lock_;
    std::map<QString, Entry> entries_;
};

// Whether the server carries out a request under this fault (and changes its state as the request asks)
// before it spoils the answer.
bool CarriesOut(const Fault& fault);
// The reply for a request under a fault, given the reply the request would have had
// (a delay has already been waited by the caller; a dropped connection is the caller's).
Reply FaultyReply(const Fault& fault, const QString& path, Reply normal);
// The server's own error answer for a path: "error" as the paper, a refused login, or "失败".
Reply ErrorReply(const QString& path);

} // namespace demo
