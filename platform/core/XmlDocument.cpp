/*
 * Parses an XML answer with libxml2 and reads it through XmlNode values that wrap raw libxml2 node
 * pointers and own nothing. XmlDocument::Impl owns the parsed tree. Load first reads the encoding
 * named in the XML declaration. For GBK-family names it converts the bytes to UTF-8 itself and
 * tells libxml2 to ignore the declared name; all other input is left to libxml2. Child, ChildCount
 * and TopLevel skip whitespace-only text nodes, so their positions agree with each other. When a
 * declaration is present it becomes node 0 at the top level. Load, Clear and destruction free the
 * tree, which ends every handle made from it.
 */
#include "platform/core/XmlDocument.h"

#include "platform/core/Gbk.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QRegularExpression>

namespace platform {
namespace {

const xmlNode* asNode(const void* p) {
    return static_cast<const xmlNode*>(p);
}

QString fromXml(const xmlChar* s) {
    // A null libxml2 string gives a null QString, which callers see as empty text.
    return s ? QString::fromUtf8(reinterpret_cast<const char*>(s)) : QString();
}

QString contentOf(const xmlNode* n) {
    // xmlNodeGetContent returns a newly allocated copy of all text below the node, so it is freed
    // here once converted.
    xmlChar* c = xmlNodeGetContent(n);
    QString text = fromXml(c);
    xmlFree(c);
    return text;
}

bool isBlankText(const xmlNode* n) {
    // Only text nodes can be blank; CDATA sections and comments always count. Text with no content
    // at all counts as blank.
    if (n->type != XML_TEXT_NODE) return false;
    for (const xmlChar* p = n->content; p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

// Child nodes as the answer readers see them: blank text between elements is layout, not a node.
bool countsAsChild(const xmlNode* n) {
    return !isBlankText(n);
}

QString qualifiedName(const xmlChar* name, const xmlNs* ns) {
    const QString local = fromXml(name);
    // The name is matched by the prefix as written, not by namespace URI. An element <a:b> is
    // "a:b", and one in a default namespace is just "b".
    if (ns && ns->prefix) return fromXml(ns->prefix) + QLatin1Char(':') + local;
    return local;
}
QString qualifiedName(const xmlNode* n) {
    return qualifiedName(n->name, n->ns);
}

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The XML declaration, if the bytes open with one: "<?xml" followed by white space.
QByteArray declarationOf(const QByteArray& bytes) {
    // A UTF-8 byte order mark before the declaration is skipped.
    const qsizetype start = bytes.startsWith(kUtf8Bom) ? kUtf8Bom.size() : 0;
    // At least one byte must follow "<?xml" before the next check can read it.
    if (bytes.mid(start, 5) != "<?xml" || bytes.size() <= start + 5) return {};
    const char next = bytes.at(start + 5);
    // The white space after "<?xml" keeps a processing instruction such as "<?xml-stylesheet" or
    // "<?xmlfoo" from being taken as the declaration.
    if (next != ' ' && next != '\t' && next != '\r' && next != '\n') return {};
    // Without a closing "?>" there is no declaration, and so no declared encoding.
    const qsizetype end = bytes.indexOf("?>", start);
    return end < 0 ? QByteArray() : bytes.mid(start, end + 2 - start);
}

QString declaredEncoding(const QByteArray& declaration) {
    // The backreference makes the closing quote match the opening one. Latin-1 is enough because
    // encoding names are ASCII.
    static const QRegularExpression re(QStringLiteral("encoding\\s*=\\s*([\"'])([^\"']*)\\1"));
    const auto m = re.match(QString::fromLatin1(declaration));
    // The name is trimmed and uppercased, so encoding='gb2312 ' gives "GB2312" for isGbkFamily to
    // look up.
    return m.hasMatch() ? m.captured(2).trimmed().toUpper() : QString();
}

// Names under which servers announce code page 936 text. GB2312 is read as GBK, its superset,
// because servers declare GB2312 while sending GBK characters outside it.
bool isGbkFamily(const QString& name) {
    static const QStringList names = {"GB2312", "GBK",    "CP936",      "MS936",   "WINDOWS-936",
                                      "X-GBK",  "EUC-CN", "GB_2312-80", "CSGB2312"};
    return names.contains(name);
}

} // namespace

QString XmlNode::Name() const {
    // The declaration handle has no libxml2 node behind it, so its name is fixed here.
    if (declaration_) return QStringLiteral("xml");
    const xmlNode* n = asNode(node_);
    if (!n) return {};
    switch (n->type) {
    case XML_ELEMENT_NODE:
        return qualifiedName(n);
    case XML_TEXT_NODE:
        return QStringLiteral("#text");
    case XML_CDATA_SECTION_NODE:
        return QStringLiteral("#cdata-section");
    case XML_COMMENT_NODE:
        return QStringLiteral("#comment");
    default:
        // Other node kinds, such as processing instructions, use the name libxml2 gives them.
        return fromXml(n->name);
    }
}

QString XmlNode::Attribute(const QString& name) const {
    const xmlNode* n = asNode(node_);
    if (!n || n->type != XML_ELEMENT_NODE) return {};
    for (const xmlAttr* a = n->properties; a; a = a->next) {
        if (qualifiedName(a->name, a->ns) != name) continue;
        // The first attribute whose qualified name matches wins. Entity references in its value
        // are substituted into the returned text.
        xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
        QString value = fromXml(v);
        xmlFree(v);
        return value;
    }
    return {};
}

QString XmlNode::ChildValue(const QString& name) const {
    const xmlNode* n = asNode(node_);
    if (!n) return {};
    for (const xmlNode* c = n->children; c; c = c->next) {
        // Only the first child element with that name is looked at; later ones with the same name
        // are never read.
        if (c->type != XML_ELEMENT_NODE || qualifiedName(c) != name) continue;
        // Text, comments and CDATA inside the element are allowed; only a nested element makes the
        // value ambiguous.
        for (const xmlNode* g = c->children; g; g = g->next)
            if (g->type == XML_ELEMENT_NODE)
                throw XmlError("element <" + name.toStdString() + "> holds elements, not a value");
        return contentOf(c);
    }
    return {};
}

int XmlNode::ChildCount() const {
    const xmlNode* n = asNode(node_);
    int count = 0;
    if (n)
        for (const xmlNode* c = n->children; c; c = c->next)
            if (countsAsChild(c)) ++count;
    return count;
}

XmlNode XmlNode::Child(int i) const {
    const xmlNode* n = asNode(node_);
    if (!n || i < 0) return {};
    for (const xmlNode* c = n->children; c; c = c->next)
        if (countsAsChild(c) && i-- == 0) return XmlNode(c);
    return {};
}

QString XmlNode::Text() const {
    const xmlNode* n = asNode(node_);
    return n ? contentOf(n) : QString();
}

struct XmlDocument::Impl {
    xmlDocPtr doc = nullptr;
    bool hasDeclaration = false;

    void reset() {
        // Freeing the tree ends every XmlNode handed out from it.
        if (doc) xmlFreeDoc(doc);
        doc = nullptr;
        hasDeclaration = false;
    }
};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() {
    impl_->reset();
}

void XmlDocument::Load(const QByteArray& bytes) {
    // Resetting first means a failed parse below leaves the document empty, not holding the
    // previous answer.
    impl_->reset();
    const QByteArray declaration = declarationOf(bytes);
    const QString encoding = declaredEncoding(declaration);

    QByteArray input = bytes;
    const char* forced = nullptr;
    // NONET keeps libxml2 off the network. NOERROR and NOWARNING stop it printing; the message is
    // read from the context instead.
    int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    if (isGbkFamily(encoding)) {
        // Decoded with the same GBK table as every other text of the program.
        input = FromGbk(bytes).toUtf8();
        forced = "UTF-8";
        // The bytes are already UTF-8 here, so the GBK name in the declaration must not make
        // libxml2 decode them a second time.
        options |= XML_PARSE_IGNORE_ENC;
    }
    // The check comes after conversion, so input that converts to nothing is also rejected.
    if (input.isEmpty()) throw XmlError("empty XML document");

    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) throw XmlError("out of memory");
    xmlDocPtr doc =
        xmlCtxtReadMemory(ctxt, input.constData(), static_cast<int>(input.size()), nullptr, forced, options);
    std::string error;
    // A document is kept only when libxml2 both returned one and reports it well-formed. Otherwise
    // its last error message becomes the exception text.
    if (!doc || !ctxt->wellFormed) {
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        error = e && e->message ? QString::fromUtf8(e->message).trimmed().toStdString() : "not well-formed";
        if (doc) xmlFreeDoc(doc);
        doc = nullptr;
    }
    // The context is freed before throwing; the message has already been copied into error.
    xmlFreeParserCtxt(ctxt);
    if (!doc) throw XmlError("XML parse error: " + error);
    impl_->doc = doc;
    // libxml2 marks a document without XML declaration with standalone -1 (also for UTF-16 input).
    impl_->hasDeclaration = doc->standalone != -1;
}

void XmlDocument::Clear() {
    impl_->reset();
}
bool XmlDocument::IsEmpty() const {
    return impl_->doc == nullptr;
}

int XmlDocument::TopLevelCount() const {
    if (!impl_->doc) return 0;
    // The declaration is counted first, then the document's own children (root element, comments,
    // processing instructions) without blank text.
    int count = impl_->hasDeclaration ? 1 : 0;
    for (const xmlNode* c = impl_->doc->children; c; c = c->next)
        if (countsAsChild(c)) ++count;
    return count;
}

XmlNode XmlDocument::TopLevel(int i) const {
    if (!impl_->doc || i < 0) return {};
    if (impl_->hasDeclaration) {
        // A handle with no node and the declaration flag stands for the declaration. Its Name is
        // "xml", and its other accessors give empty results.
        if (i == 0) return XmlNode(nullptr, true);
        --i;
    }
    for (const xmlNode* c = impl_->doc->children; c; c = c->next)
        if (countsAsChild(c) && i-- == 0) return XmlNode(c);
    return {};
}

} // namespace platform
