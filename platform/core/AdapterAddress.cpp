#include "platform/core/AdapterAddress.h"

namespace platform {

QString AdapterAddress(int) {
    return {};
}

} // namespace platform
