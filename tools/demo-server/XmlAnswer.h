#pragma once
// Builds the XML answers: a declaration naming GB2312, one answer element, GBK bytes, and no
// white space between elements (the client counts every child node of the answer element).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace demo {

class XmlAnswer {
public:
    using Attributes = std::vector<std::pair<QString, QString>>;
    explicit XmlAnswer(const QString& root, const Attributes& attributes = {});

    void Open(const QString& name);
    void Close();
    void Element(const QString& name, const QString& text);
    // Closes what is open and returns the document.
    QByteArray Finish();

private:
    QString text_;
    QStringList open_;
};

QString XmlEscape(const QString& text);

} // namespace demo
