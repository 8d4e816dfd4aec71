/*
 * Builds the uhid device descriptions of the simulated mouse's interfaces and runs the transport
 * that creates, feeds and reads those uhid devices. open checks the identity and opens one uhid
 * device for the vendor interface, plus one for the pointer unless the vendor interface is
 * interface 0. attach creates the devices pointer first, and detach destroys them. receive drains
 * the queued events of one descriptor: open and close events track whether a host holds the vendor
 * interface, output events become MouseReports, and report requests are refused with EIO. A failed
 * uhid request is not returned; note records its errno in lastError_.
 */
#include "sim/UhidTransport.h"

#include "sim/MouseTopology.h"
#include "sim/UhidDescriptors.h"

#include <cerrno>
#include <string>

namespace {

// The pointer's interface number; a vendor interface on this same number means no pointer device
// is opened.
constexpr int kPointerInterfaceNumber = 0;
// Interface numbers above this make open fail with EINVAL.
constexpr int kMaxInterfaceNumber = 0xFF;
// The only collection number accepted with the single collection topology.
constexpr int kSingleCollection = -1;
// Where the mouse sits in the kernel's topology; the kernel only keeps the text.
constexpr const char* kPhysPrefix = "usb-0000:00:14.0-2/input";

// Both interfaces share name, bus, ids and version and differ only in phys and descriptor; phys is
// the prefix plus the decimal interface number, so interface 2 gives a phys ending in "input2".
UhidDeviceDescription interfaceDescription(const SimulatedMouseIdentity& identity, int interfaceNumber,
                                           std::span<const std::uint8_t> descriptor)
{
    UhidDeviceDescription description;
    description.name = kUhidMouseName;
    description.phys = kPhysPrefix + std::to_string(interfaceNumber);
    description.bus = kUhidBusUsb;
    description.vendorId = identity.vendorId;
    description.productId = identity.productId;
    description.version = identity.releaseNumber;
    description.reportDescriptor.assign(descriptor.begin(), descriptor.end());
    return description;
}

}  // namespace

UhidDeviceDescription uhidVendorInterfaceDescription(const SimulatedMouseIdentity& identity)
{
    // The configuration descriptor depends on both the topology and the collection number, so the
    // vendor description changes with either.
    const ConfigurationInterface configuration = configurationInterface(identity.topology, identity.collectionNumber);
    return interfaceDescription(identity, identity.interfaceNumber, configuration.reportDescriptor);
}

UhidDeviceDescription uhidPointerInterfaceDescription(const SimulatedMouseIdentity& identity)
{
    return interfaceDescription(identity, kPointerInterfaceNumber, pointerInterfaceDescriptor());
}

std::unique_ptr<UhidTransport> UhidTransport::open(const SimulatedMouseIdentity& identity, const char* node)
{
    // The identity is checked before any node is opened, so a rejected identity leaves nothing
    // open.
    if (identity.interfaceNumber < 0 || identity.interfaceNumber > kMaxInterfaceNumber ||
        (identity.topology == MouseTopology::singleCollection && identity.collectionNumber != kSingleCollection)) {
        errno = EINVAL;
        return nullptr;
    }
    std::unique_ptr<UhidDevice> vendor = UhidDevice::open(node);
    if (!vendor)
        return nullptr;
    std::unique_ptr<UhidDevice> pointer;
    // If the pointer open fails, the vendor device already opened goes with its unique_ptr on
    // return.
    if (identity.interfaceNumber != kPointerInterfaceNumber) {
        pointer = UhidDevice::open(node);
        if (!pointer)
            return nullptr;
    }
    return std::make_unique<UhidTransport>(identity, std::move(vendor), std::move(pointer));
}

UhidTransport::UhidTransport(const SimulatedMouseIdentity& identity, std::unique_ptr<UhidDevice> vendor,
                             std::unique_ptr<UhidDevice> pointer)
    : identity_(identity),
      vendorReportId_(configurationInterface(identity.topology, identity.collectionNumber).vendorReportId),
      vendor_{std::move(vendor)},
      pointer_{std::move(pointer)}
{
}

// detach destroys both devices whether or not attach ran, and any failed destroy is noted.
UhidTransport::~UhidTransport()
{
    detach();
}

int UhidTransport::openHostEnd()
{
    errno = EOPNOTSUPP;
    return -1;
}

void UhidTransport::attach()
{
    // The pointer first, as a composite device lists its interfaces in order.
    if (pointer_.device && !pointer_.device->isCreated())
        note(pointer_.device->create(uhidPointerInterfaceDescription(identity_)));
    // The isCreated checks make attach repeatable: a second call creates nothing new.
    if (!vendor_.device->isCreated())
        note(vendor_.device->create(uhidVendorInterfaceDescription(identity_)));
}

void UhidTransport::detach()
{
    // Cleared before the destroys so openConnectionCount stops reporting a host once the devices
    // are gone.
    vendorOpen_ = false;
    note(vendor_.device->destroy());
    if (pointer_.device)
        note(pointer_.device->destroy());
}

void UhidTransport::appendWaitDescriptors(std::vector<int>& descriptors)
{
    // The pointer is skipped when absent, and so is any interface whose reads have failed.
    for (const Interface* interface : {&vendor_, &pointer_})
        if (interface->device && interface->readable)
            descriptors.push_back(interface->device->descriptor());
}

std::vector<MouseReport> UhidTransport::receive(int descriptor)
{
    std::vector<MouseReport> reports;
    Interface* interface = interfaceOf(descriptor);
    if (interface == nullptr || !interface->readable)
        return reports;
    UhidDevice& device = *interface->device;
    const bool isVendor = interface == &vendor_;
    // The loop stops when readEvent yields nothing; the errno test after it then tells an empty
    // queue from a failure.
    while (const std::optional<UhidEvent> event = device.readEvent()) {
        switch (event->type) {
        case UhidEventType::opened:
            // Events on the pointer interface leave vendorOpen_ unchanged; only the vendor
            // device's open and close move it.
            vendorOpen_ = vendorOpen_ || isVendor;
            break;
        case UhidEventType::closed:
            vendorOpen_ = vendorOpen_ && !isVendor;
            break;
        case UhidEventType::output:
            // Events still queued after a detach are stale: the device has left the bus.
            if (isVendor && device.isCreated())
                if (const auto report = reportFromOutputTransfer(event->data, vendorReportId_))
                    reports.push_back(*report);
            break;
        case UhidEventType::getReport:
        case UhidEventType::setReport:
            // Requests are refused on either interface, not only the vendor one.
            answerRequest(device, *event);
            break;
        default:
            break;
        }
    }
    // Any errno other than EAGAIN or EWOULDBLOCK marks the interface unreadable, so
    // appendWaitDescriptors stops offering it; reports gathered earlier in this call are still
    // returned.
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
        lastError_ = errno;
        interface->readable = false;
    }
    return reports;
}

void UhidTransport::send(const MouseReport& report)
{
    // Off the bus the report is lost, as on a real cable.
    if (vendor_.device->isCreated())
        note(vendor_.device->sendInput(inputTransferOf(report, vendorReportId_)));
}

void UhidTransport::sendOther(bool pointerInterface, std::span<const std::uint8_t> bytes)
{
    // A pointer request with no pointer device gives null, and the bytes are dropped.
    UhidDevice* device = pointerInterface ? pointer_.device.get() : vendor_.device.get();
    if (device != nullptr && device->isCreated())
        note(device->sendInput(bytes));
}

std::size_t UhidTransport::openConnectionCount() const
{
    // However many hosts hold the node, this is at most 1.
    return vendorOpen_ ? 1 : 0;
}

UhidTransport::Interface* UhidTransport::interfaceOf(int descriptor)
{
    for (Interface* interface : {&vendor_, &pointer_})
        if (interface->device && interface->device->descriptor() == descriptor)
            return interface;
    return nullptr;
}

void UhidTransport::note(bool succeeded)
{
    // Only failures write lastError_; a later success never clears it.
    if (!succeeded)
        lastError_ = errno;
}

void UhidTransport::answerRequest(UhidDevice& device, const UhidEvent& event)
{
    // The mouse has no feature reports; refusing at once spares the host the
    // kernel's wait of several seconds for an answer.
    const bool answered = event.type == UhidEventType::getReport ? device.answerGetReport(event.requestId, EIO)
                                                                 : device.answerSetReport(event.requestId, EIO);
    // A failed answer is recorded like any other uhid failure.
    note(answered);
}
