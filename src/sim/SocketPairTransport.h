#pragma once

#include "sim/FirmwareTransport.h"

#include <mutex>
#include <vector>

// Reports over SOCK_SEQPACKET socket pairs, one per open of the
// configuration interface, one report per datagram: the host writes the
// 65-byte transfer (the vendor report ID, or 0, first) and reads input
// reports as a hidraw node gives them (led by their report ID only where the
// interface numbers its reports). Every input report goes to every open
// descriptor, as hidraw delivers it to every reader. There is no pointer
// interface: its input is dropped.
class SocketPairTransport final : public FirmwareTransport {
public:
    // `vendorReportId`: the command reports' report ID, 0 without report IDs.
    explicit SocketPairTransport(std::uint8_t vendorReportId = 0) : vendorReportId_(vendorReportId) {}
    ~SocketPairTransport() override;
    SocketPairTransport(const SocketPairTransport&) = delete;
    SocketPairTransport& operator=(const SocketPairTransport&) = delete;

    // A new socket pair's host end (close-on-exec, non-blocking).
    int openHostEnd() override;
    void attach() override;
    void detach() override;
    void appendWaitDescriptors(std::vector<int>& descriptors) override;
    std::vector<MouseReport> receive(int descriptor) override;
    void send(const MouseReport& report) override;
    void sendOther(bool pointerInterface, std::span<const std::uint8_t> bytes) override;
    // Socket pairs whose host end has not been seen closed yet.
    std::size_t openConnectionCount() const override;

private:
    void closeConnectionLocked(int deviceEnd);
    void sendToAll(std::span<const std::uint8_t> bytes);

    const std::uint8_t vendorReportId_;
    mutable std::mutex mutex_;
    bool attached_ = false;
    std::vector<int> deviceEnds_;
};
