/*
 * Builds the document as a QString, appending each tag as it is called, and keeps a stack of open
 * element names so Close and Finish can write the matching end tags; the root is the first entry
 * on that stack. The text becomes GBK bytes only in Finish.
 */
#include "tools/demo-server/XmlAnswer.h"

#include "platform/core/Gbk.h"

namespace demo {

// Used for element text and attribute values; apostrophes are left as they are, and the attribute
// values here are always written inside double quotes.
QString XmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        default:
            out += c;
        }
    }
    return out;
}

XmlAnswer::XmlAnswer(const QString& root, const Attributes& attributes) {
    text_ = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><") + root;
    for (const auto& a : attributes)
        text_ += ' ' + a.first + QStringLiteral("=\"") + XmlEscape(a.second) + '"';
    text_ += '>';
    open_ << root;
}

void XmlAnswer::Open(const QString& name) {
    text_ += '<' + name + '>';
    open_ << name;
}

void XmlAnswer::Close() {
    // Extra Close calls after everything is closed do nothing.
    if (open_.isEmpty()) return;
    text_ += QStringLiteral("</") + open_.takeLast() + '>';
}

void XmlAnswer::Element(const QString& name, const QString& text) {
    // Only the text is escaped; the element name is written as given.
    text_ += '<' + name + '>' + XmlEscape(text) + QStringLiteral("</") + name + '>';
}

QByteArray XmlAnswer::Finish() {
    // Closes the open elements innermost first, ending with the root.
    while (!open_.isEmpty())
        Close();
    return platform::ToGbk(text_);
}

} // namespace demo
