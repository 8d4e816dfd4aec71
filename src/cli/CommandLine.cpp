/*
 * Parses mousectl's arguments into a CliRequest in two passes. splitOptions first pulls the
 * options out wherever they stand; then the first remaining word picks the command, and parseSet
 * or parseAssign read the rest. Ranges come from the mouse's counts and the constants here. Each
 * error is one line, returned in a ParsedCommandLine without a request. --json, --yes and --group
 * are checked against the command only after it is parsed, and usageText describes the same
 * grammar.
 */
#include "cli/CommandLine.h"

#include "cli/KeyNames.h"
#include "cli/NumberArgument.h"
#include "mouse/MouseReport.h"

#include <cctype>
#include <charconv>

namespace {

// Values the page's widgets can produce.
constexpr int kDpiLevelCount = 13;
// Colour choices are indices 0 to 7.
constexpr int kColorChoiceCount = 8;
constexpr int kDirectionCount = 2;
// Brightness and speed range from 0 to 255, the values a uint8_t holds.
constexpr int kByteMax = 0xFF;

// Gathers options before the command is known, so their place among the words does not matter.
struct Options {
    bool simulate = false;
    bool json = false;
    bool yes = false;
    bool help = false;
    bool version = false;
    std::optional<std::filesystem::path> directory;
    std::optional<std::string> group;
    std::vector<std::string> words;
};

// The message is one line; the result carries no request.
ParsedCommandLine failure(std::string message)
{
    return ParsedCommandLine{std::nullopt, std::move(message)};
}

std::string rangeText(int low, int high)
{
    return std::to_string(low) + " to " + std::to_string(high);
}

// Splits options from words; false with `error` set for an unknown option.
bool splitOptions(const std::vector<std::string>& arguments, Options& options, std::string& error)
{
    // Options may stand anywhere: "set --simulate mode 1" leaves the words set, mode, 1. "-h" is
    // the only short option.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--simulate") {
            options.simulate = true;
        } else if (argument == "--json") {
            options.json = true;
        } else if (argument == "--yes") {
            options.yes = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--dir") {
            // An empty next argument is refused, but any other is taken as the directory. "--dir
            // --json" sets the directory to "--json".
            if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
                error = "--dir needs a directory";
                return false;
            }
            options.directory = arguments[++i];
        } else if (argument == "--group") {
            // Unlike --dir, an empty next argument is accepted as the macro's name.
            if (i + 1 == arguments.size()) {
                error = "--group needs a macro's name";
                return false;
            }
            options.group = arguments[++i];
        } else if (argument.starts_with("--group=")) {
            // 8 is the length of "--group=", so "--group=" alone gives an empty name.
            options.group = argument.substr(8);
        } else if (argument.starts_with("--dir=")) {
            // 6 is the length of "--dir=", so "--dir=" with nothing after it is refused.
            if (argument.size() == 6) {
                error = "--dir needs a directory";
                return false;
            }
            options.directory = argument.substr(6);
        } else if (argument.starts_with("--")) {
            error = "unknown option " + argument;
            return false;
        } else {
            // Anything else becomes a word, including "-" and single-dash forms such as "-v".
            options.words.push_back(argument);
        }
    }
    return true;
}

// `set NAME VALUE` for the settings that take one number.
struct NumberSetting {
    const char* name;
    CliAction action;
    int high;
};

// Matched by exact name in parseSet. "set dpi-level 12" is accepted, since 12 is kDpiLevelCount
// minus 1.
constexpr NumberSetting kNumberSettings[] = {
    {"mode", CliAction::SetMode, kModeCount - 1},
    {"dpi-stage", CliAction::SetDpiStage, kDpiStageCount - 1},
    {"dpi-level", CliAction::SetDpiLevel, kDpiLevelCount - 1},
    {"effect", CliAction::SetEffect, kLightEffectCount - 1},
};

// One "key=value" of `set light`; false with `error` set when it is not one.
bool parseLightField(const std::string& field, LightChange& light, std::string& error)
{
    // Splits at the first '=': "area1=ff=00" gives the key area1 and the value "ff=00", which
    // parseRgbColor refuses.
    const std::size_t equals = field.find('=');
    if (equals == std::string::npos) {
        error = "light setting '" + field + "' is not KEY=VALUE";
        return false;
    }
    const std::string key = field.substr(0, equals);
    const std::string value = field.substr(equals + 1);
    // Sets error only when the value is not a number in range, naming the setting in the message.
    const auto number = [&](int high, const char* what) -> std::optional<int> {
        const std::optional<int> parsed = parseNumberInRange(value, 0, high);
        if (!parsed) {
            error = std::string(what) + " must be " + rangeText(0, high) + ", not '" + value + "'";
        }
        return parsed;
    };
    // Both share the range 0 to 255. The cast to uint8_t comes after the range check, so it cannot
    // wrap.
    if (key == "brightness" || key == "speed") {
        const std::optional<int> parsed = number(kByteMax, key.c_str());
        if (!parsed) {
            return false;
        }
        (key == "brightness" ? light.brightness : light.speed) = static_cast<uint8_t>(*parsed);
        return true;
    }
    if (key == "color" || key == "direction") {
        const bool isColor = key == "color";
        const std::optional<int> parsed = number(isColor ? kColorChoiceCount - 1 : kDirectionCount - 1, key.c_str());
        if (!parsed) {
            return false;
        }
        (isColor ? light.colorIndex : light.direction) = *parsed;
        return true;
    }
    // Accepts area1 up to the digit for LightDat::kAreaCount. With 4 areas, "area4" maps to index
    // 3, and "area5" falls through to the unknown-setting error.
    if (key.size() == 5 && key.starts_with("area") && key[4] >= '1' && key[4] < '1' + static_cast<int>(LightDat::kAreaCount)) {
        const std::optional<RgbColor> color = parseRgbColor(value);
        if (!color) {
            error = key + " must be a colour RRGGBB, not '" + value + "'";
            return false;
        }
        // Subtracting '1' turns the digit into a zero-based index.
        light.areas[static_cast<std::size_t>(key[4] - '1')] = *color;
        return true;
    }
    // Keys are compared exactly, so "Brightness" is unknown.
    error = "unknown light setting '" + key + "' (brightness, speed, color, direction, area1 to area4)";
    return false;
}

ParsedCommandLine parseSet(const std::vector<std::string>& words, CliRequest request)
{
    // words[0] is "set" and words[1] names the setting.
    if (words.size() < 2) {
        return failure("set needs a setting: mode, dpi-stage, dpi-level, dpi-color, effect or light");
    }
    const std::string& setting = words[1];
    for (const NumberSetting& number : kNumberSettings) {
        if (setting != number.name) {
            continue;
        }
        // A number setting takes exactly one value, so both "set mode" and "set mode 1 2" fail.
        if (words.size() != 3) {
            return failure(std::string("set ") + number.name + " needs one value, " + rangeText(0, number.high));
        }
        const std::optional<int> value = parseNumberInRange(words[2], 0, number.high);
        if (!value) {
            return failure(std::string(number.name) + " must be " + rangeText(0, number.high) + ", not '" + words[2] + "'");
        }
        request.action = number.action;
        request.value = *value;
        return ParsedCommandLine{request, {}};
    }
    if (setting == "dpi-color") {
        // The colour is parsed only when exactly one value follows. Otherwise it stays empty, and
        // one message covers both cases.
        const std::optional<RgbColor> color = words.size() == 3 ? parseRgbColor(words[2]) : std::nullopt;
        if (!color) {
            return failure("set dpi-color needs one colour RRGGBB");
        }
        request.action = CliAction::SetDpiColor;
        request.color = *color;
        return ParsedCommandLine{request, {}};
    }
    if (setting == "light") {
        if (words.size() < 3) {
            return failure("set light needs at least one KEY=VALUE");
        }
        std::string error;
        // Fields apply in order, so a repeated key keeps the last value: "speed=1 speed=9" leaves
        // speed 9. The first bad field ends parsing and discards the request copy.
        for (std::size_t i = 2; i < words.size(); ++i) {
            if (!parseLightField(words[i], request.light, error)) {
                return failure(error);
            }
        }
        request.action = CliAction::SetLight;
        return ParsedCommandLine{request, {}};
    }
    return failure("unknown setting '" + setting + "' (mode, dpi-stage, dpi-level, dpi-color, effect, light)");
}

ParsedCommandLine parseAssign(const std::vector<std::string>& words, CliRequest request)
{
    if (words.size() < 3) {
        return failure("assign needs a button and what to assign: key, macro, function, combo or default");
    }
    // Buttons are numbered from 0 to kButtonCount minus 1.
    const std::optional<int> button = parseNumberInRange(words[1], 0, kButtonCount - 1);
    if (!button) {
        return failure("button must be " + rangeText(0, kButtonCount - 1) + ", not '" + words[1] + "'");
    }
    AssignmentRequest& assignment = request.assignment;
    assignment.button = *button;
    const std::string& kind = words[2];
    if (kind == "default") {
        if (words.size() != 3) {
            return failure("assign BUTTON default takes nothing more");
        }
        assignment.kind = AssignmentKind::Default;
    } else if (kind == "key" || kind == "macro" || kind == "function" || kind == "combo") {
        if (words.size() != 4) {
            return failure("assign BUTTON " + kind + " needs one argument");
        }
        // The argument is kept for each kind that takes one, including key. planAssignment quotes
        // it in its error messages.
        assignment.argument = words[3];
        if (kind == "key") {
            // Accepts a key name or a numeric key code.
            const std::optional<int> code = keyCodeFromArgument(words[3]);
            if (!code) {
                return failure("unknown key '" + words[3] + "' (a key name such as A, F1, Esc, or a key code)");
            }
            assignment.kind = AssignmentKind::Key;
            assignment.keyCode = *code;
        } else {
            // For these three kinds, only the kind is set here; the file, function key or
            // combination is resolved later from assignment.argument.
            assignment.kind = kind == "macro"      ? AssignmentKind::Macro
                              : kind == "function" ? AssignmentKind::FunctionKey
                                                   : AssignmentKind::Combination;
        }
    } else {
        return failure("unknown assignment '" + kind + "' (key, macro, function, combo, default)");
    }
    request.action = CliAction::Assign;
    return ParsedCommandLine{request, {}};
}

}  // namespace

// Needs exactly six hex digits and no '#'. "FF8000" gives {255, 128, 0}, while "#FF8000" and "FFF"
// are refused.
std::optional<RgbColor> parseRgbColor(const std::string& text)
{
    if (text.size() != 6) {
        return std::nullopt;
    }
    uint8_t channels[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const char* begin = text.data() + 2 * i;
        // Both digits are checked first, so from_chars always reads two hex digits and its result
        // needs no check. Either letter case is accepted.
        if (std::isxdigit(static_cast<unsigned char>(begin[0])) == 0 ||
            std::isxdigit(static_cast<unsigned char>(begin[1])) == 0) {
            return std::nullopt;
        }
        std::from_chars(begin, begin + 2, channels[i], 16);
    }
    return RgbColor{channels[0], channels[1], channels[2]};
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    Options options;
    std::string error;
    if (!splitOptions(arguments, options, error)) {
        return failure(error);
    }
    CliRequest request;
    request.simulate = options.simulate;
    request.json = options.json;
    request.directory = options.directory;
    // --help and --version win over any words, need none, and skip the later option checks.
    if (options.help) {
        request.action = CliAction::Help;
        return ParsedCommandLine{request, {}};
    }
    if (options.version) {
        request.action = CliAction::Version;
        return ParsedCommandLine{request, {}};
    }
    const std::vector<std::string>& words = options.words;
    if (words.empty()) {
        return failure("no command given");
    }
    const std::string& command = words.front();
    ParsedCommandLine parsed;
    // Sets no action, so request.action keeps whatever default CliRequest gives it.
    if (command == "help") {
        parsed = ParsedCommandLine{request, {}};
    } else if (command == "info") {
        if (words.size() != 1) {
            return failure("info takes no arguments");
        }
        request.action = CliAction::Info;
        parsed = ParsedCommandLine{request, {}};
    } else if (command == "set") {
        parsed = parseSet(words, request);
    } else if (command == "assign") {
        parsed = parseAssign(words, request);
    } else if (command == "doctor") {
        if (words.size() != 1) {
            return failure("doctor takes no arguments");
        }
        request.action = CliAction::Doctor;
        parsed = ParsedCommandLine{request, {}};
    } else if (command == "factory-reset") {
        if (words.size() != 1) {
            return failure("factory-reset takes no arguments");
        }
        // The reset runs only with --yes on the command line.
        if (!options.yes) {
            return failure("factory-reset restores all settings of the mouse; add --yes to go ahead");
        }
        request.action = CliAction::FactoryReset;
        parsed = ParsedCommandLine{request, {}};
    } else {
        return failure("unknown command '" + command + "'");
    }
    // These checks come after the command is parsed. "--json set mode 1" parses the set, then
    // fails here.
    if (parsed.request && options.json && parsed.request->action != CliAction::Info) {
        return failure("--json applies to info only");
    }
    if (parsed.request && options.yes && parsed.request->action != CliAction::FactoryReset) {
        return failure("--yes applies to factory-reset only");
    }
    // --group is allowed only with a macro assignment. Its value is stored as given, even when
    // empty.
    if (parsed.request && options.group) {
        if (parsed.request->action != CliAction::Assign || parsed.request->assignment.kind != AssignmentKind::Macro) {
            return failure("--group applies to assign BUTTON macro FILE only");
        }
        parsed.request->assignment.group = options.group;
    }
    return parsed;
}

// The ranges in this text are written out by hand and must match the constants and counts the
// parsers check.
std::string usageText()
{
    return "usage: mousectl [--simulate] [--dir DIR] COMMAND\n"
           "\n"
           "commands:\n"
           "  info [--json]                 connection, version, mode, effect, DPI stage, status bytes\n"
           "  set mode N                    mode 0 to 2\n"
           "  set dpi-stage N               DPI stage 0 to 7\n"
           "  set dpi-level L               DPI level 0 to 12 of the current stage\n"
           "  set dpi-color RRGGBB          colour of the current stage\n"
           "  set effect N                  light effect 0 to 9 of the current mode\n"
           "  set light KEY=VALUE...        brightness=B speed=S (0 to 255) color=I (0 to 7)\n"
           "                                direction=D (0 or 1) area1=RRGGBB ... area4=RRGGBB\n"
           "  assign BUTTON key NAME|CODE   a single key (BUTTON 0 to 7)\n"
           "  assign BUTTON macro FILE [--group NAME]\n"
           "                                a macro file as the editor exports it: <macro><group\n"
           "                                name=\"...\" repeat=\"1\"><item code=\"65\" state=\"0\"\n"
           "                                delay=\"50\"/>...</group></macro>; --group names one of\n"
           "                                several (a file of the form <macro name=... repeat=...>\n"
           "                                <item .../></macro> is one macro)\n"
           "  assign BUTTON function NAME|INDEX   an entry of config.xml's function keys\n"
           "  assign BUTTON combo NAME|INDEX      an entry of config.xml's combination keys\n"
           "  assign BUTTON default         the button's own function\n"
           "  factory-reset --yes           restore the mouse's factory settings\n"
           "  doctor                        why the mouse cannot be used: its interfaces and nodes,\n"
           "                                access, the udev rule, and the command that fixes it\n"
           "\n"
           "options:\n"
           "  --simulate   use a simulated mouse instead of the real one\n"
           "  --dir DIR    read config.xml and the profile files in DIR (default: where mousecfg\n"
           "               finds them: beside mousectl in a build tree or a portable copy; installed,\n"
           "               config.xml in the data directory, profiles in $XDG_CONFIG_HOME/mousecfg)\n"
           "  --version    print the version\n"
           "\n"
           "exit status: 0 done, 1 the mouse or a file is unavailable or a write failed, 2 bad arguments\n";
}
