#pragma once

#include "cli/RunningMousecfg.h"

struct sd_bus;

// The running mousecfg reached through its session interface
// (org.mousecfg.Mouse1, docs/dbus/org.mousecfg.Mouse1.xml), with sd-bus.
class SessionBusClient : public RunningMousecfg {
public:
    SessionBusClient();
    ~SessionBusClient() override;
    SessionBusClient(const SessionBusClient&) = delete;
    SessionBusClient& operator=(const SessionBusClient&) = delete;

    std::optional<bool> simulated() override;
    std::optional<int> carryOut(const CliRequest& request, std::ostream& out, std::ostream& err) override;

private:
    sd_bus* bus_ = nullptr;  // none without a session bus
};
