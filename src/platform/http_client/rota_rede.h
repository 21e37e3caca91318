#pragma once
#include <string>

namespace zandrino {

// Whether this computer has a network way to the host of `url` as the
// system sees it: the name resolves and the routing table has a route to the
// address (nothing is sent). A computer without any connection, or without
// a route to that network, answers false; so does an address that cannot be
// read.
bool HaRotaPara(const std::string& url);

}  // namespace zandrino
