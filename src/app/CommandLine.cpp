/*
 * Turns the program's arguments into CommandLineOptions with QCommandLineParser, and builds the
 * --help text. The parser learns the program's four own options plus the toolkit's standard ones.
 * The standard ones are hidden from help, and only -platform's value is read back. A parse failure
 * or a leftover positional argument returns at once with only `error` filled, so callers check
 * `error` before trusting the flags.
 */
#include "app/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

namespace {

// The options every Qt program takes (QGuiApplication's, QApplication's and
// the X11 ones). The toolkit reads them itself; they are accepted here so
// that a session manager's "-session <id>" or a user's "-style <name>" do
// not stop the program.
const char* const kQtOptionsWithValue[] = {
    "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry", "qwindowicon", "qwindowtitle",
    "session", "style", "stylesheet", "display", "geometry", "title", "name", "qmljsdebugger",
};
const char* const kQtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync"};

// The argument as typed that names `option` ("--fast" for "fast").
QString argumentNaming(const QStringList& arguments, const QString& option)
{
    // Strips all leading dashes and everything from the first '=' to compare bare names, but
    // returns the argument's own prefix so the message repeats what was typed: for "--fast=1" and
    // option "fast" it returns "--fast". When no argument matches, the bare option name comes
    // back.
    for (const QString& argument : arguments) {
        QString name = argument;
        while (name.startsWith(QLatin1Char('-'))) {
            name.remove(0, 1);
        }
        name = name.section(QLatin1Char('='), 0, 0);
        if (argument.startsWith(QLatin1Char('-')) && name == option) {
            return argument.section(QLatin1Char('='), 0, 0);
        }
    }
    return option;
}

}  // namespace

CommandLineOptions parseCommandLine(std::span<const char* const> arguments)
{
    // QCommandLineParser::parse takes the first entry as the program name, so a fixed name goes
    // first and the arguments passed in must not include one.
    QStringList list{QStringLiteral("mousecfg")};
    for (const char* argument : arguments) {
        list.push_back(QString::fromLocal8Bit(argument));
    }
    QCommandLineParser parser;
    // Qt's own options are single-dash words ("-style fusion").
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption simulate(QStringLiteral("simulate"));
    const QCommandLineOption trace(QStringLiteral("trace"));
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    parser.addOptions({simulate, trace, version, help});
    for (const char* name : kQtOptionsWithValue) {
        // Giving the option a value name makes the next word, as in "-session abc", its value
        // instead of a stray positional argument that would be rejected below.
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    for (const char* name : kQtFlags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    CommandLineOptions options;
    if (!parser.parse(list)) {
        const QStringList unknown = parser.unknownOptionNames();
        // Qt names unknown options without their dashes; argumentNaming recovers the typed form
        // from the list minus the fixed program name. Other failures, such as a missing value, use
        // Qt's own error text.
        options.error = unknown.isEmpty()
                            ? parser.errorText().toStdString()
                            : "unknown option: " + argumentNaming(list.mid(1), unknown.front()).toStdString();
        return options;
    }
    // Any positional argument is an error; only the first one is named.
    if (const QStringList stray = parser.positionalArguments(); !stray.isEmpty()) {
        options.error = "unexpected argument: " + stray.front().toStdString();
        return options;
    }
    options.simulate = parser.isSet(simulate);
    options.trace = parser.isSet(trace);
    options.showVersion = parser.isSet(version);
    options.showHelp = parser.isSet(help);
    // Empty when -platform was not given, which displayProblem takes as leaving the choice to the
    // environment.
    options.platform = parser.value(QStringLiteral("platform")).toStdString();
    return options;
}

std::string commandLineHelp(const std::string& programName)
{
    return "Usage: " + programName +
           " [options]\n"
           "Configures the gaming mouse named in config.xml.\n"
           "\n"
           "  --simulate  plug in the built-in simulated mouse instead of using the real one\n"
           "  --trace     print the device trace on standard output\n"
           "  --version   print the version and exit\n"
           "  --help      print this help and exit\n"
           "\n"
           "Qt's standard options (-style, -platform, -session, ...) are accepted as well.\n";
}
