#pragma once

#include <filesystem>
#include <string>

#include "ChildProcess.h"

// A session bus of the test's own (dbus-daemon --session), ended with it:
// programs given its address find each other there and nowhere else.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Starts the daemon and waits for its address; false when it did not start.
    bool start();
    // For DBUS_SESSION_BUS_ADDRESS.
    const std::string& address() const { return address_; }

private:
    std::filesystem::path directory_;
    std::string address_;
    ChildProcess daemon_;
};
