#pragma once

#include "mouse/MouseWireLayout.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The bus side of a simulated device: how reports reach the firmware from the
// host and back. The device thread calls every operation with the device's own
// lock held; an implementation may be called from that thread and from the
// thread that plugs or unplugs the device, never from two at once.
class FirmwareTransport {
public:
    virtual ~FirmwareTransport() = default;

    // A host descriptor served by this transport directly, or -1 with errno
    // set: ENODEV while detached, EOPNOTSUPP where the host opens a kernel
    // node instead. The caller owns the descriptor.
    virtual int openHostEnd() = 0;
    // The device appears on the bus.
    virtual void attach() = 0;
    // The device leaves the bus: every host descriptor sees a hang-up at once
    // and any further transfer on it fails.
    virtual void detach() = 0;
    // Descriptors the device thread waits on (readable: output reports pending).
    virtual void appendWaitDescriptors(std::vector<int>& descriptors) = 0;
    // Every pending output report on `descriptor`, in arrival order; none if
    // the descriptor is no longer one of this transport's.
    virtual std::vector<MouseReport> receive(int descriptor) = 0;
    // Sends one reply to the host: an input report of the vendor collection,
    // led by its report ID when the interface numbers its reports.
    virtual void send(const MouseReport& report) = 0;
    // Sends input that is not a reply, bytes as a hidraw reader gets them, on
    // the configuration interface or the pointer interface. A transport
    // without that interface drops it.
    virtual void sendOther(bool pointerInterface, std::span<const std::uint8_t> bytes) = 0;
    // Host descriptors open on the device now.
    virtual std::size_t openConnectionCount() const = 0;
};

// An output transfer is the report-ID byte (`reportId`: the vendor
// collection's, 0 without report IDs), then the report. Shorter reports are
// padded with zeros, as the device's fixed-size report would be. None for an
// empty transfer, another report ID, or more than a report's worth of bytes.
std::optional<MouseReport> reportFromOutputTransfer(std::span<const std::uint8_t> transfer,
                                                    std::uint8_t reportId = 0);

// The input report a reply travels in: the report alone, or led by `reportId`
// when it is not 0.
std::vector<std::uint8_t> inputTransferOf(const MouseReport& report, std::uint8_t reportId);
