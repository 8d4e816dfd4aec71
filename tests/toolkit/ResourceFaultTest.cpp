// Faults of the resource package reach the user with the file and, where
// there is one, the line: a missing or unreadable file, a picture that is
// broken, cut short or full of entities, a skin name nobody defined. The
// window shows a placeholder where the picture should be.

#include "ToolkitTestSupport.h"

#include "toolkit/SHostWnd.h"
#include "toolkit/SWindow.h"
#include "toolkit/XmlSource.h"

#include <sys/stat.h>

#include <functional>
#include <ostream>

namespace {

using namespace toolkittest;

QString allDiagnostics(const SApplication& app)
{
    QStringList lines;
    for (const QString& line : app.diagnostics()) {
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

struct FileCase {
    const char* label;
    std::function<void(const QString& path)> make;
    const char* reason;
};

void PrintTo(const FileCase& row, std::ostream* out) { *out << row.label; }

const FileCase kFiles[] = {
    {"Missing", [](const QString& path) { QFile::remove(path); }, "the file is missing"},
    {"Fifo",
     [](const QString& path) {
         QFile::remove(path);
         ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
     },
     "is a FIFO, not a regular file"},
    {"LinkToDevZero",
     [](const QString& path) {
         QFile::remove(path);
         ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
     },
     "is a device, not a regular file"},
    {"Folder",
     [](const QString& path) {
         QFile::remove(path);
         ASSERT_TRUE(QDir().mkdir(path));
     },
     "is a folder, not a regular file"},
    {"OverLimit",
     [](const QString& path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
         ASSERT_TRUE(file.resize((qint64{32} << 20) + 1));
     },
     "is larger than the limit of 32 MiB"},
};

class PackageFileFaults : public ToolkitApp, public testing::WithParamInterface<FileCase> {};

// A layout whose file is not there or not a regular file fails with that
// reason, not with an XML error about an empty document.
TEST_P(PackageFileFaults, LayoutSaysWhyItCannotBeRead)
{
    TempPackage package;
    package.add(QStringLiteral("LAYOUT:main"), QStringLiteral("main.xml"), "<host/>");
    const QString dir = package.commit();
    GetParam().make(dir + QStringLiteral("/main.xml"));
    addPackage(dir);
    XmlSource source;
    EXPECT_FALSE(app->loadXml(L"LAYOUT:main", source));
    EXPECT_EQ(source.error(), dir + QStringLiteral("/main.xml: cannot be read: ") + QString::fromUtf8(GetParam().reason));
    SHostWnd host(L"LAYOUT:main");
    EXPECT_FALSE(host.createWindow(nullptr));
    EXPECT_TRUE(host.layoutErrorText().contains(QString::fromUtf8(GetParam().reason))) << host.layoutErrorText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, PackageFileFaults, testing::ValuesIn(kFiles),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.label); });

struct PictureCase {
    const char* label;
    QByteArray bytes;
};

void PrintTo(const PictureCase& row, std::ostream* out) { *out << row.label; }

const PictureCase kPictures[] = {
    {"CutShortSvg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" he)"},
    {"BrokenSvg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect></svg>)"},
    {"EntityLadenSvg",
     "<?xml version=\"1.0\"?>\n<!DOCTYPE svg [\n<!ENTITY a \"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\">\n"
     "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
     "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n<!ENTITY e \"&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;\">\n"
     "<!ENTITY f \"&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;\">\n]>\n"
     "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><text>&f;&f;&f;&f;</text></svg>"},
    {"NotAPicture", "\x89PNG\r\n\x1a\nthis is not the rest of a picture"},
};

class BrokenPictures : public ToolkitApp, public testing::WithParamInterface<PictureCase> {};

// The skin table line and the picture's file are told, and the skin is the
// placeholder, so the picture is a grey box instead of nothing.
TEST_P(BrokenPictures, AreToldAndShowThePlaceholder)
{
    TempPackage package;
    package.add(QStringLiteral("UIDEF:XML_INIT"), QStringLiteral("init.xml"), R"(<uidef><skin src="values:skin"/></uidef>)");
    package.add(QStringLiteral("values:skin"), QStringLiteral("skin.xml"),
                "<skin>\n  <image name=\"picture\" src=\"img:picture\"/>\n</skin>\n");
    package.add(QStringLiteral("img:picture"), QStringLiteral("picture.svg"), GetParam().bytes);
    const QString dir = package.commit();
    addPackage(dir);
    testing::internal::CaptureStderr();
    app->loadUiDefinitions(L"uidef:xml_init");
    const std::string printed = testing::internal::GetCapturedStderr();
    const QString all = allDiagnostics(*app);
    EXPECT_TRUE(all.contains(dir + QStringLiteral("/skin.xml:2: image \"img:picture\" (") + dir + QStringLiteral("/picture.svg)")))
        << all.toStdString();
    EXPECT_NE(printed.find("skin.xml:2: image"), std::string::npos) << printed;
    EXPECT_EQ(app->skinPool().get(L"picture"), app->skinPool().get(SApplication::kPlaceholderSkinName));
}

INSTANTIATE_TEST_SUITE_P(Table, BrokenPictures, testing::ValuesIn(kPictures),
                         [](const testing::TestParamInfo<PictureCase>& info) { return std::string(info.param.label); });

// A skin name the pool does not hold is told with the layout's file and
// line; the window still opens, with the placeholder in its place.
TEST_F(ToolkitApp, UnknownSkinIsToldWithItsLineAndShowsThePlaceholder)
{
    TempPackage package;
    package.add(QStringLiteral("LAYOUT:main"), QStringLiteral("main.xml"),
                "<host>\n  <window name=\"picture\" skin=\"no_such_skin\"/>\n</host>\n");
    const QString dir = package.commit();
    addPackage(dir);
    SHostWnd host(L"LAYOUT:main");
    testing::internal::CaptureStderr();
    ASSERT_TRUE(host.createWindow(nullptr)) << host.layoutErrorText().toStdString();
    const std::string printed = testing::internal::GetCapturedStderr();
    const QString expected = dir + QStringLiteral("/main.xml:2: unknown skin \"no_such_skin\" for \"skin\" on <window>");
    EXPECT_TRUE(allDiagnostics(*app).contains(expected)) << allDiagnostics(*app).toStdString();
    EXPECT_NE(printed.find(expected.toStdString()), std::string::npos) << printed;
    SWindow* picture = host.findChildByName(L"picture");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->skin(), app->skinPool().get(SApplication::kPlaceholderSkinName));
}

}  // namespace
