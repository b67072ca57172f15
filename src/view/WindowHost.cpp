/*
 * One slot, seeded with a do-nothing host, keeps what WindowHost() returns and SetWindowHost()
 * replaces.
 */
#include "view/WindowHost.h"

#include "view/ServiceSlot.h"

namespace {
CNoWindowHost noHost;
ServiceSlot<IWindowHost> hostSlot(noHost);
}  // namespace

IWindowHost& WindowHost() { return hostSlot.Get(); }
IWindowHost* SetWindowHost(IWindowHost* host) { return hostSlot.Set(host); }
