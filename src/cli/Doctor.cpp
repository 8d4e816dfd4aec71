/*
 * Collects what can be learned about the configured mouse's hidraw interfaces, udev rule files and
 * udev database entry, then judges those facts into a report with commands to run.
 * gatherDoctorFacts lists the mouse's interfaces through HID discovery, marks those matching
 * config.xml's interface and collection, tries a read-write open of the first match through the
 * active backend, and scans the rule directories. diagnose reads only the facts it is given, stops
 * early when no interface or no configured one is found, and otherwise picks a single fix from
 * which facts are missing.
 */
#include "cli/Doctor.h"

#include "hid/HidBackend.h"
#include "hid/HidDiscovery.h"
#include "hid/HidPathParser.h"

#include <pugixml.hpp>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// The node is the text after the last '#', so a path ending "#/dev/hidraw3" gives "/dev/hidraw3";
// a path without '#' is returned whole.
std::string nodeOf(const std::wstring& path)
{
    const std::size_t hash = path.rfind(L'#');
    return pugi::as_utf8(hash == std::wstring::npos ? path : path.substr(hash + 1));
}

// Masks to the low 16 bits and zero-pads to four lowercase digits, so 0x1A2 gives "01a2" and a
// negative value still fits the buffer.
std::string hex4(int value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value & 0xFFFF);
    return text;
}

// The rule text for this mouse, as the package installs it.
std::string ruleLine(const UsbInfo& usb)
{
    return "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"" + hex4(usb.vid) + "\", ATTRS{idProduct}==\"" +
           hex4(usb.pid) + "\", TAG+=\"uaccess\"";
}

// A file counts only when one single line holds the quoted vendor id, the quoted product id and
// "uaccess"; ids split across lines or written in uppercase do not match, and an unreadable file
// gives false.
bool fileNamesMouse(const std::filesystem::path& file, const UsbInfo& usb)
{
    std::ifstream in(file);
    const std::string vendor = "\"" + hex4(usb.vid) + "\"";
    const std::string product = "\"" + hex4(usb.pid) + "\"";
    for (std::string line; std::getline(in, line);) {
        if (line.find(vendor) != std::string::npos && line.find(product) != std::string::npos &&
            line.find("uaccess") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Whether udev's database gives the node the "uaccess" tag; none when the node or its entry is unknown.
std::optional<bool> uaccessApplied(const std::string& node, const std::filesystem::path& dataDirectory)
{
    // A failed stat, or a node that is not a character device, gives none.
    struct stat info {};
    if (::stat(node.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) {
        return std::nullopt;
    }
    // udev names the entry after the device numbers, so device 241:3 is read from "c241:3" in the
    // data directory.
    std::ifstream entry(dataDirectory / ("c" + std::to_string(major(info.st_rdev)) + ":" +
                                         std::to_string(minor(info.st_rdev))));
    // A missing entry gives false, not none.
    if (!entry) {
        return false;
    }
    for (std::string line; std::getline(entry, line);) {
        if (line == "G:uaccess" || line == "Q:uaccess") {
            return true;
        }
    }
    return false;
}

}  // namespace

DoctorFacts gatherDoctorFacts(const UsbInfo& usb, const DoctorPlaces& places)
{
    DoctorFacts facts;
    facts.usb = usb;
    const int32_t product = usb.pid;
    HidInterfaceInfo* list = enumerateHidInterfaces(usb.vid, 1, &product, -1, -1);
    for (const HidInterfaceInfo* entry = list; entry != nullptr; entry = entry->next) {
        DoctorInterface found;
        found.path = entry->devicePath;
        found.node = nodeOf(entry->devicePath);
        // If the path does not parse, the numbers stay -1 and match only a configuration that
        // leaves them negative.
        int32_t vendor = 0, productId = 0, interfaceNumber = -1, collection = -1;
        parseHidDevicePath(entry->devicePath.c_str(), vendor, productId, interfaceNumber, collection);
        // A negative interface or collection in config.xml accepts any value.
        found.configured = (usb.interface < 0 || usb.interface == interfaceNumber) &&
                           (usb.subdevice < 0 || usb.subdevice == collection);
        facts.interfaces.push_back(std::move(found));
    }
    // The list is freed only after every field needed has been copied into the facts.
    freeHidInterfaceList(list);
    // Only the first configured interface is probed; the break skips any later ones.
    for (const DoctorInterface& interface : facts.interfaces) {
        if (!interface.configured) {
            continue;
        }
        const int descriptor = activeHidBackend().openNode(interface.node, HidNodeAccess::readWrite);
        if (descriptor >= 0) {
            ::close(descriptor);
        } else {
            // errno is read straight after the failed open, before any other call can change it; a
            // successful open leaves openError empty.
            facts.openError = errno;
        }
        facts.ruleApplied = uaccessApplied(interface.node, places.udevDataDirectory);
        break;
    }
    for (const std::filesystem::path& directory : places.ruleDirectories) {
        std::error_code error;
        // The error_code overload makes a missing directory yield nothing instead of throwing.
        for (const auto& file : std::filesystem::directory_iterator(directory, error)) {
            if (file.path().extension() == ".rules" && fileNamesMouse(file.path(), usb)) {
                facts.ruleFiles.push_back(file.path());
            }
        }
    }
    return facts;
}

DoctorReport diagnose(const DoctorFacts& facts)
{
    DoctorReport report;
    std::string& text = report.text;
    text += "mouse: vendor " + hex4(facts.usb.vid) + ", product " + hex4(facts.usb.pid) + ", interface " +
            std::to_string(facts.usb.interface) + ", collection " + std::to_string(facts.usb.subdevice) +
            " (config.xml)\n";
    if (facts.interfaces.empty()) {
        text += "interfaces: none; the mouse is not plugged in, or config.xml names another mouse\n";
        text += "fix: plug the mouse in; `lsusb` lists the vendor and product ids config.xml must name\n";
        return report;
    }
    const DoctorInterface* configured = nullptr;
    for (const DoctorInterface& interface : facts.interfaces) {
        text += std::string("interface: ") + interface.node + "  " + pugi::as_utf8(interface.path) +
                (interface.configured ? "  (configured)" : "") + "\n";
        // The first configured interface is the one reported on, the same one gatherDoctorFacts
        // probed.
        if (interface.configured && configured == nullptr) {
            configured = &interface;
        }
    }
    if (configured == nullptr) {
        text += "configured interface: not among them; config.xml's interface or collection is wrong\n";
        return report;
    }
    const std::string rulePath = "/etc/udev/rules.d/" + std::string(kRuleFileName);
    const std::string reload = "sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw";
    if (facts.ruleFiles.empty()) {
        text += "udev rule: not installed\n";
    } else {
        for (const std::filesystem::path& file : facts.ruleFiles) {
            text += "udev rule: " + file.string() + "\n";
        }
    }
    // Printed only when the database answer is known.
    if (facts.ruleApplied) {
        text += std::string("udev rule applied to ") + configured->node + ": " + (*facts.ruleApplied ? "yes" : "no") + "\n";
    }
    // A successful open counts as healthy whatever the rule files say.
    if (!facts.openError) {
        text += "access: this user may open " + configured->node + "\n";
        report.healthy = true;
        return report;
    }
    text += "access: this user may not open " + configured->node + ": " + std::strerror(*facts.openError) + "\n";
    // No rule file: install one. A rule file whose tag is absent from the node: reload udev.
    // Otherwise, with the tag present or unknown, the rule only reaches the seat's active user, so
    // an ACL is offered.
    if (facts.ruleFiles.empty()) {
        text += "fix: echo '" + ruleLine(facts.usb) + "' | sudo tee " + rulePath + " && " + reload + "\n";
    } else if (facts.ruleApplied && !*facts.ruleApplied) {
        text += "fix: " + reload + "\n";
    } else {
        text += "fix: the rule gives access to the user of the active session at the seat; log in there, or "
                "for now: sudo setfacl -m u:$USER:rw " + configured->node + "\n";
    }
    return report;
}
