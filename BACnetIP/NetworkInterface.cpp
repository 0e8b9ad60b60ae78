/*
 * Finds the machine's broadcast-capable IPv4 interfaces. all() reads the system's getifaddrs list
 * and turns each entry into a plain Record, then hands the records to broadcastCapable to keep the
 * wanted ones. Splitting the filter from the system call lets it run over any record list.
 */
#include "BACnetIP/NetworkInterface.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>

#include "BACnetCore/IPEndpoint.hpp"

namespace bacnet {

namespace {

// Reinterprets the address as IPv4, so callers check for AF_INET first.
std::uint32_t hostOrderAddress(const sockaddr* address) {
  return ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
}

NetworkInterface::Record recordOf(const ifaddrs& entry) {
  NetworkInterface::Record record;
  record.name = entry.ifa_name ? entry.ifa_name : "";
  record.flags = entry.ifa_flags;
  if (entry.ifa_addr) record.family = entry.ifa_addr->sa_family;
  // An entry with no address keeps AF_UNSPEC, and a non-IPv4 entry returns without address fields,
  // which the filter then drops.
  if (record.family != AF_INET) return record;
  record.address = hostOrderAddress(entry.ifa_addr);
  // For a broadcast interface this field holds its broadcast address.
  const sockaddr* broadcast = entry.ifa_broadaddr;
  if (broadcast && broadcast->sa_family == AF_INET) record.broadcast = hostOrderAddress(broadcast);
  return record;
}

std::string dotted(std::uint32_t address) {
  // Port 0 is a placeholder; only the dotted address is used.
  return IPEndpoint{address, 0}.dottedAddress();
}

}  // namespace

std::vector<NetworkInterface> NetworkInterface::broadcastCapable(std::span<const Record> records) {
  std::vector<NetworkInterface> result;
  for (const Record& record : records) {
    // Address 0 is refused, so an interface with no assigned address never appears.
    bool wanted = (record.flags & IFF_UP) && (record.flags & IFF_BROADCAST) &&
                  !(record.flags & IFF_LOOPBACK) && record.family == AF_INET && record.broadcast &&
                  record.address != 0;
    if (!wanted) continue;
    NetworkInterface candidate{record.name, record.address, *record.broadcast};
    // The same name, address and broadcast reported twice appear once; the linear search keeps the
    // system's order.
    if (std::find(result.begin(), result.end(), candidate) == result.end()) result.push_back(candidate);
  }
  return result;
}

std::vector<NetworkInterface> NetworkInterface::all() {
  ifaddrs* first = nullptr;
  if (::getifaddrs(&first) != 0) return {};
  // The unique_ptr frees the list on every exit, including an exception thrown while the records
  // are copied.
  std::unique_ptr<ifaddrs, decltype(&::freeifaddrs)> list(first, &::freeifaddrs);
  std::vector<Record> records;
  for (const ifaddrs* entry = list.get(); entry; entry = entry->ifa_next) records.push_back(recordOf(*entry));
  return broadcastCapable(records);
}

std::ostream& operator<<(std::ostream& os, const NetworkInterface& interface) {
  return os << interface.name << ' ' << dotted(interface.address) << " broadcast "
            << dotted(interface.broadcast);
}

}  // namespace bacnet
