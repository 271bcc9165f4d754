#pragma once
// Hardware address of a network adapter, as the server expects it in "OperMac".
#include <QString>

namespace platform {

// The index-th adapter that is not loopback and has a 6-byte hardware address (in interface order),
// as 12 upper-case hex digits without separators; empty when there is none.
QString AdapterAddress(int index);
inline QString FirstAdapterAddress() {
    return AdapterAddress(0);
}

} // namespace platform
