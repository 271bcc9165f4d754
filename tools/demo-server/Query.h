#pragma once
// The query string of a request, decoded the way the client encodes it: "%XX" is one byte,
// "+" a blank, and the bytes are GBK text.
#include <QByteArray>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace demo {

class Query {
public:
    Query() = default;
    // `target` is the request target as received: path, optionally "?" and the query.
    explicit Query(const std::string& target);

    const QString& Path() const { return path_; }
    bool Has(const QString& name) const;
    // The first value of the parameter (exact, case-sensitive name); empty when absent.
    QString Value(const QString& name) const;

private:
    QString path_;
    std::vector<std::pair<QString, QString>> params_;
};

// Percent-decodes one URL component into bytes; "+" becomes a blank when `plusIsBlank`.
QByteArray PercentDecode(const QByteArray& text, bool plusIsBlank);

} // namespace demo
