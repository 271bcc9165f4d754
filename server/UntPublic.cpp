#include "server/UntPublic.h"

TPublicFuctionObject::TPublicFuctionObject(platform::HttpClient& http, platform::XmlDocument& xml)
    : http_(http), xml_(xml) {}
TPublicFuctionObject::~TPublicFuctionObject() = default;
QString TPublicFuctionObject::EncodeSpaces(const QString& url) {
    return url;
}
QString TPublicFuctionObject::StripLineBreaks(const QString& text) {
    return text;
}
QByteArray TPublicFuctionObject::StripLineBreaks(const QByteArray& bytes) {
    return bytes;
}
QString TPublicFuctionObject::ReadAdapterAddress(int) {
    return {};
}
QString TPublicFuctionObject::EncodeValue(const QString& value) {
    return value;
}
bool TPublicFuctionObject::LoadAnswer(const QString&, platform::XmlNode*) {
    return false;
}
platform::XmlNode TPublicFuctionObject::ReadAnswer(const QString&) {
    return {};
}
bool TPublicFuctionObject::ReadSuccessAnswer(const QString&) {
    return false;
}
bool TPublicFuctionObject::ValidateUser(const QString&, const QString&, const QString&) {
    return false;
}
int TPublicFuctionObject::FindCurrentPermission() const {
    return -1;
}
bool TPublicFuctionObject::GetParam(const QString&) {
    return false;
}
bool TPublicFuctionObject::GetQuestion() {
    return false;
}
bool TPublicFuctionObject::CallBack(int) {
    return false;
}
QString TPublicFuctionObject::PageImageUrl(int) const {
    return {};
}
QString TPublicFuctionObject::FullPaperImageUrl(int) const {
    return {};
}
void TPublicFuctionObject::ResetImageSlots() {}
int TPublicFuctionObject::FindImageSlot(int) const {
    return 0;
}
bool TPublicFuctionObject::GetInfoParam() {
    return false;
}
bool TPublicFuctionObject::SaveSymbol(const QString&, const QString&, double, const QString&,
                                      const QString&) {
    return false;
}
void TPublicFuctionObject::SavePersonConfig(const QString&, int) {}
bool TPublicFuctionObject::ResetBufferByUser() {
    return false;
}
bool TPublicFuctionObject::ChangePassword(const QString&) {
    return false;
}
