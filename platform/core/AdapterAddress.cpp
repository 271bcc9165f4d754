/*
 * Returns the hardware address of the index-th network adapter: it walks the system interface
 * list, keeps link-layer entries that are not loopback and carry a nonzero six-byte address, turns
 * each into twelve upper-case hex digits and orders them by interface index.
 */
#include "platform/core/AdapterAddress.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <vector>

namespace platform {

QString AdapterAddress(int index) {
    if (index < 0) return {};
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return {};

    // Interface order (ifindex) stands for the adapter enumeration order.
    struct Adapter {
        int ifindex;
        QString address;
    };
    std::vector<Adapter> adapters;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_PACKET || (a->ifa_flags & IFF_LOOPBACK)) continue;
        const auto* ll = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
        if (ll->sll_halen != 6) continue;
        // All-zero addresses take up no index.
        if (std::all_of(ll->sll_addr, ll->sll_addr + 6, [](unsigned char b) { return b == 0; })) continue;
        QString hex;
        for (int i = 0; i < 6; ++i)
            hex += QStringLiteral("%1").arg(ll->sll_addr[i], 2, 16, QLatin1Char('0'));
        adapters.push_back({ll->sll_ifindex, hex.toUpper()});
    }
    freeifaddrs(list);
    // Stable order keeps list order among equal ifindex values; entries with ifindex 3 then 2
    // become 2, 3, so index 0 picks ifindex 2.
    std::stable_sort(adapters.begin(), adapters.end(),
                     [](const Adapter& a, const Adapter& b) { return a.ifindex < b.ifindex; });
    return index < static_cast<int>(adapters.size()) ? adapters[static_cast<size_t>(index)].address
                                                     : QString();
}

} // namespace platform
