/*
 * Builds the toolkit once per process for fuzz targets and gives them an in-memory resource
 * provider. Resources are keyed by "type:name" with both parts case-folded, and every lookup folds
 * the same way, so case differences still match. The first call of fuzzToolkit() creates the
 * application, loads the project's package only long enough to read its UI definitions, and then
 * installs the shared FuzzResources as a provider. Every call empties those resources, so each
 * input starts with none.
 */
#include "FuzzToolkit.h"

#include "FuzzCheck.h"

#include "toolkit/AppNamedIds.h"
#include "toolkit/FileResourceProvider.h"
#include "toolkit/SApplication.h"
#include "toolkit/StandardWidgets.h"
#include "toolkit/TextUtil.h"
#include "ui/widgets/CustomWidgets.h"

#include <QApplication>

#include <memory>

namespace {

QString foldedKey(std::wstring_view type, std::wstring_view name)
{
    // For example, type "Skin" with name "Main" gives the key "skin:main".
    return toQString(type).toCaseFolded() + QLatin1Char(':') + toQString(name).toCaseFolded();
}

std::shared_ptr<FuzzResources> makeResources() { return std::make_shared<FuzzResources>(); }

const std::shared_ptr<FuzzResources>& sharedResources()
{
    // One object for the whole process: the toolkit holds it as a provider and fuzzResources()
    // returns it, so what a target sets is what the toolkit reads.
    static const std::shared_ptr<FuzzResources> resources = makeResources();
    return resources;
}

// Made once and never destroyed: the toolkit's objects live as long as the
// process, like the window program's.
SApplication& makeToolkit()
{
    // An application that already exists is reused, since Qt allows only one per process.
    if (QCoreApplication::instance() == nullptr) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // These are static because QApplication keeps referring to argc and argv for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "mousecfg_fuzz";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    auto* app = new SApplication(L"UIHOST", &registerStandardWidgets);
    registerCustomWidgets(*app);
    fuzzRequire(app->registerNamedIds(appNamedIdTable()), "the named-id table is sorted");
    fuzzRequire(app->loadSystemResources(), "the system resources load");
    auto package = std::make_shared<FileResourceProvider>();
    fuzzRequire(package->init(QStringLiteral(MOUSECFG_SOURCE_DIR "/uires")), "the project package has an index");
    app->addResourceProvider(package);
    fuzzRequire(app->loadUiDefinitions(L"uidef:xml_init"), "the project's UI definitions load");
    // The package goes once its definitions are read; only the shared in-memory resources are
    // added after it.
    app->removeResourceProvider(package.get());
    app->addResourceProvider(sharedResources());
    return *app;
}

}  // namespace

void FuzzResources::set(const QString& resource, std::string_view bytes)
{
    const auto name = parseResourceName(resource.toStdWString());
    // A name that does not parse fails the run rather than being stored under a partial key.
    fuzzRequire(name.has_value(), "a fuzz resource is named \"type:name\"");
    resources_.insert(foldedKey(name->type, name->name),
                      QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool FuzzResources::hasResource(std::wstring_view type, std::wstring_view name) const
{
    return resources_.contains(foldedKey(type, name));
}

std::optional<QByteArray> FuzzResources::readResource(std::wstring_view type, std::wstring_view name,
                                                      QString* failure) const
{
    const auto it = resources_.constFind(foldedKey(type, name));
    if (it == resources_.constEnd()) {
        if (failure != nullptr)
            *failure = QStringLiteral("no such resource");
        return std::nullopt;
    }
    return *it;
}

QString FuzzResources::location(std::wstring_view type, std::wstring_view name) const
{
    // Such a location exists only for a stored resource, e.g. "input/skin:main"; otherwise it is
    // empty.
    return hasResource(type, name) ? QStringLiteral("input/") + foldedKey(type, name) : QString();
}

std::vector<std::wstring> FuzzResources::namesOfType(std::wstring_view type) const
{
    const QString prefix = toQString(type).toCaseFolded() + QLatin1Char(':');
    std::vector<std::wstring> names;
    for (auto it = resources_.constBegin(); it != resources_.constEnd(); ++it) {
        if (it.key().startsWith(prefix))
            names.push_back(it.key().mid(prefix.size()).toStdWString());
    }
    return names;
}

SApplication& fuzzToolkit()
{
    // The static reference is initialised only by the first call; clear() then runs on that call
    // and on every later one.
    static SApplication& app = makeToolkit();
    sharedResources()->clear();
    return app;
}

FuzzResources& fuzzResources() { return *sharedResources(); }
