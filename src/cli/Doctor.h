#pragma once

#include "shape/Records.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// What `mousectl doctor` finds out about the configured mouse.
struct DoctorInterface {
    std::wstring path;      // the device path
    std::string node;       // "/dev/hidraw3"
    bool configured = false;  // the interface and collection config.xml names
};

struct DoctorFacts {
    UsbInfo usb;
    std::vector<DoctorInterface> interfaces;  // every interface of the mouse
    std::optional<int> openError;             // errno opening the configured node; none: it opened
    std::vector<std::filesystem::path> ruleFiles;  // installed rule files for this mouse
    std::optional<bool> ruleApplied;          // the node carries the rule's tag; none: unknown
};

// The report, one finding a line, and the commands that fix what is wrong.
struct DoctorReport {
    std::string text;
    bool healthy = false;
};

// Where the rule may be installed and where udev keeps its device database.
struct DoctorPlaces {
    std::vector<std::filesystem::path> ruleDirectories{"/etc/udev/rules.d", "/run/udev/rules.d",
                                                       "/usr/lib/udev/rules.d", "/lib/udev/rules.d"};
    std::filesystem::path udevDataDirectory{"/run/udev/data"};
};

inline constexpr char kRuleFileName[] = "70-mousecfg.rules";

// Finds the facts through the active HID backend and the file system.
DoctorFacts gatherDoctorFacts(const UsbInfo& usb, const DoctorPlaces& places);

// Judges the facts.
DoctorReport diagnose(const DoctorFacts& facts);
