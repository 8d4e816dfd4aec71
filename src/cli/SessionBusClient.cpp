/*
 * Sends a mousectl request to a running mousecfg over the user's session bus. callFor turns the
 * request into a method name and an ordered argument list, append writes each argument into an
 * sd-bus method call, and carryOut sends the call and maps the reply or error to an exit status.
 * simulated reads the service's Simulated property. Both answer none when there is no bus or
 * nobody owns the name, and the caller then carries out the request itself. The bus connection is
 * opened once in the constructor and used by both calls.
 */
#include "cli/SessionBusClient.h"

#include "cli/MouseCtl.h"

#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Bus name, object path and interface of mousecfg's service; every property read and method call
// goes to this one object.
constexpr char kName[] = "org.mousecfg.mousecfg";
constexpr char kPath[] = "/org/mousecfg/Mouse";
constexpr char kInterface[] = "org.mousecfg.Mouse1";

// One method call's arguments, appended in order: integers and strings, and
// one string array for the light settings.
struct Argument {
    // type says which of the three value fields append reads; the other two stay zero or empty.
    enum class Type { Integer, Text, TextList } type;
    int integer = 0;
    std::string text;
    std::vector<std::string> list;
};

Argument integer(int value)
{
    return Argument{Argument::Type::Integer, value, {}, {}};
}

Argument text(std::string value)
{
    return Argument{Argument::Type::Text, 0, std::move(value), {}};
}

// Six upper-case hex digits, e.g. red 255, green 128, blue 0 gives FF8000; eight bytes leave room
// for the terminating zero.
std::string hex(const RgbColor& colour)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02X%02X%02X", colour.red, colour.green, colour.blue);
    return digits;
}

// The settings of a light change as mousectl's KEY=VALUE words.
std::vector<std::string> lightSettings(const LightChange& change)
{
    std::vector<std::string> settings;
    if (change.brightness) {
        settings.push_back("brightness=" + std::to_string(*change.brightness));
    }
    if (change.speed) {
        settings.push_back("speed=" + std::to_string(*change.speed));
    }
    if (change.colorIndex) {
        settings.push_back("color=" + std::to_string(*change.colorIndex));
    }
    if (change.direction) {
        settings.push_back("direction=" + std::to_string(*change.direction));
    }
    // Only the areas the change sets are sent, numbered from one: areas[1] set to pure red becomes
    // area2=FF0000.
    for (std::size_t area = 0; area < change.areas.size(); ++area) {
        if (change.areas[area]) {
            settings.push_back("area" + std::to_string(area + 1) + "=" + hex(*change.areas[area]));
        }
    }
    return settings;
}

struct Call {
    const char* member = nullptr;
    std::vector<Argument> arguments;
};

// Help, version, doctor and an unmatched assignment kind leave member null, which carryOut answers
// with none.
Call callFor(const CliRequest& request)
{
    const AssignmentRequest& assignment = request.assignment;
    switch (request.action) {
    case CliAction::Info:
        return {request.json ? "Info" : "InfoText", {}};
    case CliAction::SetMode:
        return {"SetMode", {integer(request.value)}};
    case CliAction::SetDpiStage:
        return {"SetDpiStage", {integer(request.value)}};
    case CliAction::SetDpiLevel:
        return {"SetDpiLevel", {integer(request.value)}};
    case CliAction::SetDpiColor:
        return {"SetDpiColor", {text(hex(request.color))}};
    case CliAction::SetEffect:
        return {"SetEffect", {integer(request.value)}};
    case CliAction::SetLight:
        return {"SetLight", {Argument{Argument::Type::TextList, 0, {}, lightSettings(request.light)}}};
    case CliAction::FactoryReset:
        return {"FactoryReset", {}};
    case CliAction::Assign:
        switch (assignment.kind) {
        case AssignmentKind::Key:
            // The key code travels as a decimal string, not as an integer.
            return {"AssignKey", {integer(assignment.button), text(std::to_string(assignment.keyCode))}};
        // An absent group is sent as an empty string.
        case AssignmentKind::Macro:
            // mousecfg's working directory is not this one.
            return {"AssignMacro",
                    {integer(assignment.button), text(std::filesystem::absolute(assignment.argument).string()),
                     text(assignment.group.value_or(""))}};
        case AssignmentKind::FunctionKey:
            return {"AssignFunctionKey", {integer(assignment.button), text(assignment.argument)}};
        case AssignmentKind::Combination:
            return {"AssignCombination", {integer(assignment.button), text(assignment.argument)}};
        case AssignmentKind::Default:
            return {"AssignDefault", {integer(assignment.button)}};
        }
        break;
    case CliAction::Help:
    case CliAction::Version:
    case CliAction::Doctor:
        break;
    }
    return {};
}

// Returns sd-bus's result, a negative errno on failure; -EINVAL only for a type outside the enum.
int append(sd_bus_message* message, const Argument& argument)
{
    switch (argument.type) {
    case Argument::Type::Integer:
        return sd_bus_message_append(message, "i", argument.integer);
    case Argument::Type::Text:
        return sd_bus_message_append(message, "s", argument.text.c_str());
    case Argument::Type::TextList: {
        // sd_bus_message_append_strv takes a null-terminated char* array; the pointers borrow
        // argument.list's strings for the length of the call.
        std::vector<char*> list;
        for (const std::string& item : argument.list) {
            list.push_back(const_cast<char*>(item.c_str()));
        }
        list.push_back(nullptr);
        return sd_bus_message_append_strv(message, list.data());
    }
    }
    return -EINVAL;
}

// The name is gone: the window closed between the question and the call.
// A window that does not answer still holds the mouse, so that is an error.
bool ownerWentAway(const sd_bus_error& error)
{
    return sd_bus_error_has_name(&error, SD_BUS_ERROR_SERVICE_UNKNOWN) ||
           sd_bus_error_has_name(&error, SD_BUS_ERROR_NAME_HAS_NO_OWNER);
}

}  // namespace

SessionBusClient::SessionBusClient()
{
    // Without a user bus, bus_ stays null, so simulated and carryOut answer none.
    if (sd_bus_open_user(&bus_) < 0) {
        bus_ = nullptr;
    }
}

SessionBusClient::~SessionBusClient()
{
    sd_bus_flush_close_unref(bus_);
}

std::optional<bool> SessionBusClient::simulated()
{
    if (bus_ == nullptr) {
        return std::nullopt;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    int value = 0;
    // Any failure to read the boolean, including no owner of the name, reads as no running
    // mousecfg.
    const int result = sd_bus_get_property_trivial(bus_, kName, kPath, kInterface, "Simulated", &error, 'b', &value);
    sd_bus_error_free(&error);
    if (result < 0) {
        return std::nullopt;
    }
    return value != 0;
}

std::optional<int> SessionBusClient::carryOut(const CliRequest& request, std::ostream& out, std::ostream& err)
{
    const Call call = callFor(request);
    if (bus_ == nullptr || call.member == nullptr) {
        return std::nullopt;
    }
    sd_bus_message* message = nullptr;
    int result = sd_bus_message_new_method_call(bus_, &message, kName, kPath, kInterface, call.member);
    // Once an append fails, the rest are skipped and result keeps that negative errno for the
    // message below.
    for (const Argument& argument : call.arguments) {
        if (result >= 0) {
            result = append(message, argument);
        }
    }
    if (result < 0) {
        sd_bus_message_unref(message);
        err << "mousectl: could not build the call to mousecfg: " << std::strerror(-result) << "\n";
        return kExitUnavailable;
    }
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    // A timeout of 0 uses sd-bus's default call timeout.
    result = sd_bus_call(bus_, message, 0, &error, &reply);
    sd_bus_message_unref(message);
    std::optional<int> status = kExitDone;
    if (result < 0) {
        // None makes mousectl carry out the request itself, as if no mousecfg ran.
        if (ownerWentAway(error)) {
            status = std::nullopt;
        } else {
            const bool refused = sd_bus_error_has_name(&error, SD_BUS_ERROR_INVALID_ARGS);
            const bool silent = sd_bus_error_has_name(&error, SD_BUS_ERROR_NO_REPLY);
            err << "mousectl: "
                << (silent ? std::string("the running mousecfg did not answer")
                           : std::string(error.message != nullptr ? error.message : std::strerror(-result)))
                << "\n";
            // InvalidArgs is a refused request, exit 2; every other error, the missing reply
            // included, is exit 1.
            status = refused ? kExitBadArguments : kExitUnavailable;
        }
    } else if (request.action == CliAction::Info) {
        const char* answer = nullptr;
        // Info and InfoText both answer with one string, written out unchanged.
        if (sd_bus_message_read(reply, "s", &answer) >= 0 && answer != nullptr) {
            out << answer;
        } else {
            err << "mousectl: mousecfg's answer holds no report\n";
            status = kExitUnavailable;
        }
    }
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
    return status;
}
