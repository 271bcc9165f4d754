#include "platform/core/XmlDocument.h"

namespace platform {

QString XmlNode::Name() const {
    return {};
}
QString XmlNode::Attribute(const QString&) const {
    return {};
}
QString XmlNode::ChildValue(const QString&) const {
    return {};
}
int XmlNode::ChildCount() const {
    return 0;
}
XmlNode XmlNode::Child(int) const {
    return {};
}
QString XmlNode::Text() const {
    return {};
}

struct XmlDocument::Impl {};

XmlDocument::XmlDocument() : impl_(std::make_unique<Impl>()) {}
XmlDocument::~XmlDocument() = default;
void XmlDocument::Load(const QByteArray&) {
    throw XmlError("not implemented");
}
void XmlDocument::Clear() {}
bool XmlDocument::IsEmpty() const {
    return true;
}
int XmlDocument::TopLevelCount() const {
    return 0;
}
XmlNode XmlDocument::TopLevel(int) const {
    return {};
}

} // namespace platform
