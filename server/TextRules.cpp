#include "server/TextRules.h"

#include <stdexcept>

QStringList SplitList(const QString&, const QString&) {
    return {};
}
int ReadInteger(const QString&) {
    throw std::runtime_error("not implemented");
}
double ReadDecimal(const QString&) {
    throw std::runtime_error("not implemented");
}
QString DecimalText(double) {
    return {};
}
bool MarkConfigContains(const QString&, double) {
    return false;
}
