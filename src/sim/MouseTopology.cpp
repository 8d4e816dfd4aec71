#include "sim/MouseTopology.h"

#include "sim/UhidDescriptors.h"


namespace {

// Keyboard: modifiers, a reserved byte and six key codes in; five LEDs out.
constexpr std::uint8_t kKeyboardCollection[] = {
    0x05, 0x01,              // Usage Page (Generic Desktop)
    0x09, 0x06,              // Usage (Keyboard)
    0xA1, 0x01,              // Collection (Application)
    0x85, kKeyboardReportId, //   Report ID
    0x05, 0x07,              //   Usage Page (Keyboard)
    0x19, 0xE0,              //   Usage Minimum (Left Control)
    0x29, 0xE7,              //   Usage Maximum (Right GUI)
    0x15, 0x00,              //   Logical Minimum (0)
    0x25, 0x01,              //   Logical Maximum (1)
    0x75, 0x01,              //   Report Size (1)
    0x95, 0x08,              //   Report Count (8)
    0x81, 0x02,              //   Input (Data, Variable, Absolute): modifiers
    0x95, 0x01,              //   Report Count (1)
    0x75, 0x08,              //   Report Size (8)
    0x81, 0x01,              //   Input (Constant): reserved
    0x05, 0x08,              //   Usage Page (LEDs)
    0x19, 0x01,              //   Usage Minimum (1)
    0x29, 0x05,              //   Usage Maximum (5)
    0x95, 0x05,              //   Report Count (5)
    0x75, 0x01,              //   Report Size (1)
    0x91, 0x02,              //   Output (Data, Variable, Absolute)
    0x95, 0x01,              //   Report Count (1)
    0x75, 0x03,              //   Report Size (3)
    0x91, 0x01,              //   Output (Constant): padding
    0x05, 0x07,              //   Usage Page (Keyboard)
    0x19, 0x00,              //   Usage Minimum (0)
    0x29, 0xFF,              //   Usage Maximum (255)
    0x95, 0x06,              //   Report Count (6)
    0x75, 0x08,              //   Report Size (8)
    0x81, 0x00,              //   Input (Data, Array): key codes
    0xC0,                    // End Collection
};

// Consumer control: one 16-bit usage.
constexpr std::uint8_t kConsumerCollection[] = {
    0x05, 0x0C,              // Usage Page (Consumer)
    0x09, 0x01,              // Usage (Consumer Control)
    0xA1, 0x01,              // Collection (Application)
    0x85, kConsumerReportId, //   Report ID
    0x15, 0x00,              //   Logical Minimum (0)
    0x26, 0xFF, 0x03,        //   Logical Maximum (1023)
    0x19, 0x00,              //   Usage Minimum (0)
    0x2A, 0xFF, 0x03,        //   Usage Maximum (1023)
    0x75, 0x10,              //   Report Size (16)
    0x95, 0x01,              //   Report Count (1)
    0x81, 0x00,              //   Input (Data, Array)
    0xC0,                    // End Collection
};

// The command reports: 64 bytes each way under one report ID.
constexpr std::uint8_t kNumberedVendorCollection[] = {
    0x06, 0x00, 0xFF,        // Usage Page (Vendor Defined 0xFF00)
    0x09, 0x01,              // Usage (1)
    0xA1, 0x01,              // Collection (Application)
    0x85, kVendorReportId,   //   Report ID
    0x09, 0x02,              //   Usage (2): the replies
    0x15, 0x00,              //   Logical Minimum (0)
    0x26, 0xFF, 0x00,        //   Logical Maximum (255)
    0x75, 0x08,              //   Report Size (8)
    0x95, 0x40,              //   Report Count (64)
    0x81, 0x02,              //   Input (Data, Variable, Absolute)
    0x09, 0x03,              //   Usage (3): the commands
    0x75, 0x08,              //   Report Size (8)
    0x95, 0x40,              //   Report Count (64)
    0x91, 0x02,              //   Output (Data, Variable, Absolute)
    0xC0,                    // End Collection
};

const std::vector<std::uint8_t> kKeyPress{kKeyboardReportId, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00};
const std::vector<std::uint8_t> kKeyRelease{kKeyboardReportId, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
const std::vector<std::uint8_t> kVolumeUp{kConsumerReportId, 0xE9, 0x00};
// Buttons, X, Y, wheel of the pointer interface (no report ID).
const std::vector<std::uint8_t> kSmallMove{0x00, 0x03, 0xFE, 0x00};

void append(std::vector<std::uint8_t>& bytes, std::span<const std::uint8_t> part)
{
    bytes.insert(bytes.end(), part.begin(), part.end());
}

}  // namespace

ConfigurationInterface configurationInterface(MouseTopology topology, int vendorCollection)
{
    ConfigurationInterface result;
    if (topology == MouseTopology::singleCollection) {
        append(result.reportDescriptor, vendorInterfaceDescriptor());
        return result;
    }
    if (vendorCollection < 1 || vendorCollection > kCompositeCollectionCount)
        vendorCollection = kDefaultVendorCollection;
    const std::span<const std::uint8_t> others[] = {kKeyboardCollection, kConsumerCollection};
    int otherIndex = 0;
    for (int position = 1; position <= kCompositeCollectionCount; ++position)
        append(result.reportDescriptor,
               position == vendorCollection ? std::span<const std::uint8_t>(kNumberedVendorCollection)
                                            : others[otherIndex++]);
    result.vendorCollection = vendorCollection;
    result.vendorReportId = kVendorReportId;
    return result;
}

std::vector<std::uint8_t> strayInputBytes(StrayInput input)
{
    switch (input) {
    case StrayInput::keyPress: return kKeyPress;
    case StrayInput::keyRelease: return kKeyRelease;
    case StrayInput::consumerControl: return kVolumeUp;
    case StrayInput::pointerMovement: return kSmallMove;
    }
    return {};
}
