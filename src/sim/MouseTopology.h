#pragma once

#include <cstdint>
#include <span>
#include <vector>

// How the simulated mouse presents its configuration interface.
enum class MouseTopology {
    // As gaming mice commonly do: one report descriptor holding a keyboard
    // collection (the mouse plays its macros through it), a consumer-control
    // collection and the vendor collection of the command reports, each with
    // its own report ID. One hidraw node carries all three.
    composite,
    // The vendor collection alone, without report IDs.
    singleCollection,
};

// Report IDs of the composite configuration interface.
inline constexpr std::uint8_t kKeyboardReportId = 1;
inline constexpr std::uint8_t kConsumerReportId = 2;
inline constexpr std::uint8_t kVendorReportId = 5;

// Top-level collections of the composite interface, in their default order.
inline constexpr int kCompositeCollectionCount = 3;
inline constexpr int kDefaultVendorCollection = 3;

// The configuration interface as its report descriptor lays it out.
struct ConfigurationInterface {
    std::vector<std::uint8_t> reportDescriptor;
    // 1-based position of the vendor collection, -1 when it is the only one.
    int vendorCollection = -1;
    // Report ID of the command reports, 0 when the descriptor numbers none.
    std::uint8_t vendorReportId = 0;
};

// The interface for a topology. `vendorCollection` places the vendor
// collection in the composite descriptor (1 to 3; any other value gives the
// default, last); the other two keep their order around it. The single
// collection ignores it.
ConfigurationInterface configurationInterface(MouseTopology topology, int vendorCollection);

// Input that is not a reply, as it appears on the node that carries it.
enum class StrayInput {
    keyPress,         // keyboard collection: key 'a' down
    keyRelease,       // keyboard collection: all keys up
    consumerControl,  // consumer collection: volume up
    pointerMovement,  // pointer interface: a small move
};

// The bytes a hidraw reader receives for `input` (report-ID byte first on the
// numbered configuration interface; the pointer's report has none).
std::vector<std::uint8_t> strayInputBytes(StrayInput input);

// Whether `input` arrives on the pointer interface rather than the
// configuration interface.
constexpr bool arrivesOnPointerInterface(StrayInput input)
{
    return input == StrayInput::pointerMovement;
}
