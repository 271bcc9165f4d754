#pragma once
// XML answers on libxml2: parsed in the encoding the declaration names, read through small node handles.
#include <QByteArray>
#include <QString>

#include <memory>
#include <stdexcept>

namespace platform {

class XmlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XmlDocument;

// A cheap handle, valid while its document holds the same answer.
class XmlNode {
public:
    XmlNode() = default;

    bool IsNull() const { return node_ == nullptr && !declaration_; }
    // Element name; "xml" for the declaration, "#text", "#comment", "#cdata-section" for the others.
    QString Name() const;
    // Absent attribute gives empty text.
    QString Attribute(const QString& name) const;
    // Text of the first child element with that name; absent or empty gives empty text.
    // Throws XmlError when that element holds elements.
    QString ChildValue(const QString& name) const;
    // Child nodes by position (elements, text, comments; whitespace-only text is not a node).
    int ChildCount() const;
    XmlNode Child(int i) const;
    // All text inside the node.
    QString Text() const;

private:
    friend class XmlDocument;
    explicit XmlNode(const void* node, bool declaration = false) : node_(node), declaration_(declaration) {}
    const void* node_ = nullptr;
    bool declaration_ = false;
};

class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    // Parses `bytes` in the encoding its declaration names (GB2312 and GBK read as GBK; UTF-8 when none
    // is named). Throws XmlError on a parse error; the document is then empty.
    void Load(const QByteArray& bytes);
    void Clear();
    bool IsEmpty() const;

    // Top-level nodes; the XML declaration counts as node 0 when present.
    int TopLevelCount() const;
    XmlNode TopLevel(int i) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace platform
