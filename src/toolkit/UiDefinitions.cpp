/*
 * Loads the UI definitions resource, whose <uidef> root names colour-scheme, string, colour and
 * skin tables, then also loads every resource of type SKIN as a skin table. The scheme map of the
 * current scheme is loaded first, and every colour and SVG picture read afterwards is passed
 * through it. Strings and colours are kept as ordered name/value lists, searched without regard to
 * case, and values may refer to them as "@string/name" or "@color/name". Problems are collected in
 * the diagnostics list as "location: message" and loading goes on; only a missing definitions
 * resource or a wrong root stops it.
 */
#include "toolkit/UiDefinitions.h"

#include "toolkit/AttributeValue.h"
#include "toolkit/Color.h"
#include "toolkit/SApplication.h"
#include "toolkit/Skin.h"
#include "toolkit/TextUtil.h"
#include "toolkit/XmlSource.h"

#include <string>

namespace {

// Prefixes are matched case-sensitively at the start of a value; for "@string/title" the name
// looked up is "title".
const QString kStringRef = QStringLiteral("@string/");
const QString kColorRef = QStringLiteral("@color/");

// An attribute that is absent yields an empty string, so callers test for emptiness rather than
// for absence.
QString text(const pugi::xml_attribute& a) { return QString::fromUtf8(a.value()); }

void report(std::vector<QString>& diagnostics, const XmlSource& source, const pugi::xml_node& node, const QString& what)
{
    diagnostics.push_back(source.where(node) + QStringLiteral(": ") + what);
}

// When the loader gives no error text, the diagnostic reads "<resource>: missing". A false result
// makes the caller skip that table.
bool loadTable(SApplication& app, const QString& resource, XmlSource& out, std::vector<QString>& diagnostics)
{
    if (!app.loadXml(resource.toStdWString(), out)) {
        diagnostics.push_back(out.error().isEmpty() ? resource + QStringLiteral(": missing") : out.error());
        return false;
    }
    return true;
}

// Attributes with a bad value are reported and fall back to a default (states 1, horizontal, no
// margins), and the image is still built. Unknown attributes are reported and ignored. A failed
// read or decode gives null. The raw data goes through the scheme map before decoding, which is
// why the scheme is loaded before any skin table.
std::shared_ptr<ISkin> imageSkin(SApplication& app, const XmlSource& table, const pugi::xml_node& node,
                                 std::vector<QString>& diagnostics)
{
    ImageSkin::Options options;
    const QString src = text(node.attribute("src"));
    for (const pugi::xml_attribute& a : node.attributes()) {
        const std::string_view name = a.name();
        const std::wstring value = text(a).toStdWString();
        bool ok = true;
        if (name == "states") {
            // states="0" or states="x" is reported, and the image is cut as a single state.
            const auto n = attrToStrictInt(value);
            ok = n && *n >= 1;
            options.states = ok ? *n : 1;
        } else if (name == "vertical") {
            const auto b = attrToBool(value);
            ok = b.has_value();
            options.vertical = b.value_or(false);
        } else if (name == "margin") {
            const auto m = attrToMargins(value);
            ok = m.has_value();
            options.margins = m.value_or(QMargins());
        } else if (name != "name" && name != "src") {
            report(diagnostics, table, node, QStringLiteral("unknown attribute \"%1\" on <image>").arg(QString::fromUtf8(a.name())));
            continue;
        }
        if (!ok) {
            report(diagnostics, table, node, QStringLiteral("bad value \"%1\" for \"%2\"").arg(text(a), QString::fromUtf8(a.name())));
        }
    }
    QString failure;
    const auto data = app.readResource(src.toStdWString(), &failure);
    if (!data) {
        report(diagnostics, table, node, QStringLiteral("image \"%1\" cannot be read: %2").arg(src, failure));
        return nullptr;
    }
    const QByteArray drawn = app.uiDefinitions().schemeMap().mapSvg(src, *data);
    auto skin = ImageSkin::fromData(drawn, options);
    if (!skin) {
        report(diagnostics, table, node,
               QStringLiteral("image \"%1\" (%2) is broken, cut short or not an SVG or raster image")
                   .arg(src, app.resourceLocation(src.toStdWString())));
    }
    return skin;
}

// Builds a colour skin from "values", a ';'-separated list in which empty parts are skipped and
// each part is trimmed. Colours go through parseColor, so "@color/" references work, but only to
// colours loaded before this table. One bad colour in "values" drops the whole skin. A bad
// "border" is reported and leaves an invalid QColor.
std::shared_ptr<ISkin> colorSkin(const SApplication& app, const XmlSource& table, const pugi::xml_node& node,
                                 std::vector<QString>& diagnostics)
{
    std::vector<QColor> colors;
    qreal radius = 0;
    QColor border;
    for (const pugi::xml_attribute& a : node.attributes()) {
        const std::string_view name = a.name();
        if (name == "values") {
            // "a;;b" yields two parts, because the empty middle part is skipped.
            for (const QString& part : text(a).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
                const auto color = app.uiDefinitions().parseColor(part.trimmed().toStdWString());
                if (!color) {
                    report(diagnostics, table, node, QStringLiteral("bad colour \"%1\"").arg(part));
                    return nullptr;
                }
                colors.push_back(*color);
            }
        } else if (name == "radius") {
            const auto r = attrToStrictInt(text(a).toStdWString());
            if (!r || *r < 0) {
                report(diagnostics, table, node, QStringLiteral("bad value \"%1\" for \"radius\"").arg(text(a)));
            }
            radius = r.value_or(0);
        } else if (name == "border") {
            const auto color = app.uiDefinitions().parseColor(text(a).toStdWString());
            if (!color) {
                report(diagnostics, table, node, QStringLiteral("bad colour \"%1\"").arg(text(a)));
            }
            border = color.value_or(QColor());
        } else if (name != "name") {
            report(diagnostics, table, node, QStringLiteral("unknown attribute \"%1\" on <colors>").arg(QString::fromUtf8(a.name())));
        }
    }
    // Without colours no skin is made, so no name is added to the pool for this element.
    if (colors.empty()) {
        report(diagnostics, table, node, QStringLiteral("<colors> needs \"values\""));
        return nullptr;
    }
    return std::make_shared<ColorSkin>(std::move(colors), radius, border);
}

}  // namespace

// Each element child needs a "name" and must be <image> or <colors>; anything else is reported and
// skipped. An <image> that fails takes the pool's placeholder skin. A <colors> element that fails
// adds nothing.
void UiDefinitions::loadSkinTable(SApplication& app, const XmlSource& table, std::vector<QString>& diagnostics)
{
    const pugi::xml_node root = table.root();
    if (std::string_view(root.name()) != "skin") {
        report(diagnostics, table, root, QStringLiteral("skin table root must be <skin>"));
        return;
    }
    for (const pugi::xml_node& node : root.children()) {
        if (node.type() != pugi::node_element) {
            continue;
        }
        const std::string_view kind = node.name();
        const QString name = text(node.attribute("name"));
        if (name.isEmpty()) {
            report(diagnostics, table, node, QStringLiteral("skin without \"name\""));
            continue;
        }
        std::shared_ptr<ISkin> skin;
        if (kind == "image") {
            skin = imageSkin(app, table, node, diagnostics);
            // A picture that cannot be drawn shows as the placeholder, so the
            // window says that something is missing instead of staying blank.
            if (!skin) {
                skin = app.skinPool().get(SApplication::kPlaceholderSkinName);
            }
        } else if (kind == "colors") {
            skin = colorSkin(app, table, node, diagnostics);
        } else {
            report(diagnostics, table, node, QStringLiteral("unknown skin kind <%1>").arg(QString::fromUtf8(node.name())));
            continue;
        }
        if (skin) {
            app.skinPool().add(name.toStdWString(), std::move(skin));
        }
    }
}

// Returns false only when the definitions resource cannot be loaded or its root is not <uidef>.
// Every other problem is reported, and loading still returns true.
bool UiDefinitions::load(SApplication& app, std::wstring_view resourceName, std::vector<QString>& diagnostics)
{
    XmlSource definitions;
    if (!app.loadXml(resourceName, definitions)) {
        diagnostics.push_back(definitions.error().isEmpty() ? toQString(resourceName) + QStringLiteral(": missing")
                                                            : definitions.error());
        return false;
    }
    const pugi::xml_node root = definitions.root();
    if (std::string_view(root.name()) != "uidef") {
        report(diagnostics, definitions, root, QStringLiteral("root must be <uidef>"));
        return false;
    }
    // The chosen scheme's table first: every colour after it is drawn with it.
    for (const pugi::xml_node& node : root.children("scheme")) {
        if (text(node.attribute("name")) != colorSchemeName(scheme_)) {
            continue;
        }
        XmlSource table;
        if (!loadTable(app, text(node.attribute("src")), table, diagnostics)) {
            continue;
        }
        QString error;
        if (!schemeMap_.load(table.root(), error)) {
            report(diagnostics, table, table.root(), error);
        }
    }
    // Strings and colours first: skins may name colours.
    for (const char* kind : {"string", "color", "skin"}) {
        for (const pugi::xml_node& node : root.children(kind)) {
            XmlSource table;
            if (!loadTable(app, text(node.attribute("src")), table, diagnostics)) {
                continue;
            }
            if (std::string_view(kind) == "string") {
                loadStrings(table, diagnostics);
            } else if (std::string_view(kind) == "color") {
                loadColors(table, diagnostics);
            } else {
                loadSkinTable(app, table, diagnostics);
            }
        }
    }
    // Unknown elements are checked only after the tables are loaded; comments and other
    // non-element nodes are ignored.
    for (const pugi::xml_node& node : root.children()) {
        const std::string_view kind = node.name();
        if (node.type() == pugi::node_element && kind != "string" && kind != "color" && kind != "skin" &&
            kind != "scheme") {
            report(diagnostics, definitions, node, QStringLiteral("unknown element <%1>").arg(QString::fromUtf8(node.name())));
        }
    }
    // SKIN resources load after the tables named by <uidef>, so their skins can refer to its
    // colours. Each is addressed as "SKIN:<name>".
    for (const std::wstring& name : app.resourceNamesOfType(L"SKIN")) {
        XmlSource table;
        if (loadTable(app, QStringLiteral("SKIN:") + toQString(name), table, diagnostics)) {
            loadSkinTable(app, table, diagnostics);
        }
    }
    return true;
}

// Each element child becomes a pair of its tag name and its "value". A missing value is reported
// but still stored, as empty text. Duplicate names are all kept, and lookups find the first.
void UiDefinitions::loadStrings(const XmlSource& table, std::vector<QString>& diagnostics)
{
    for (const pugi::xml_node& node : table.root().children()) {
        if (node.type() != pugi::node_element) {
            continue;
        }
        if (!node.attribute("value")) {
            report(diagnostics, table, node, QStringLiteral("string without \"value\""));
        }
        strings_.emplace_back(QString::fromUtf8(node.name()), text(node.attribute("value")));
    }
}

// Colour tables take literal colours only: parseColorText is used, so "@color/" references are not
// resolved here. Each colour is mapped through the scheme map once, at load time. Bad entries are
// reported and left out.
void UiDefinitions::loadColors(const XmlSource& table, std::vector<QString>& diagnostics)
{
    for (const pugi::xml_node& node : table.root().children()) {
        if (node.type() != pugi::node_element) {
            continue;
        }
        const auto color = parseColorText(text(node.attribute("value")).toStdWString());
        if (!color) {
            report(diagnostics, table, node, QStringLiteral("bad colour \"%1\"").arg(text(node.attribute("value"))));
            continue;
        }
        colors_.emplace_back(QString::fromUtf8(node.name()), schemeMap_.map(*color));
    }
}

// Indexes strings_ in load order; a negative or too large index gives an empty string.
std::wstring UiDefinitions::namedString(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= strings_.size()) {
        return std::wstring();
    }
    return strings_[static_cast<size_t>(index)].second.toStdWString();
}

// Linear search that ignores case, so "Title" finds an entry named "title". The first entry with
// the name wins.
std::optional<QString> UiDefinitions::stringByName(const QString& name) const
{
    for (const auto& [n, value] : strings_) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

// Returns the colour as stored, already mapped by the scheme, so callers must not map it again.
std::optional<QColor> UiDefinitions::colorByName(const QString& name) const
{
    for (const auto& [n, value] : colors_) {
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

// A value without the prefix, or naming no known string, comes back unchanged: "@string/ok" with
// no "ok" entry stays "@string/ok".
QString UiDefinitions::expandString(const QString& value) const
{
    if (!value.startsWith(kStringRef)) {
        return value;
    }
    return stringByName(value.mid(kStringRef.size())).value_or(value);
}

// The reference test uses the trimmed text, but a literal colour is parsed from the value as
// given. A reference to an unknown name gives nullopt rather than falling back to literal parsing.
std::optional<QColor> UiDefinitions::parseColor(std::wstring_view value) const
{
    const QString t = toQString(value).trimmed();
    if (t.startsWith(kColorRef)) {
        return colorByName(t.mid(kColorRef.size()));
    }
    const auto color = parseColorText(value);
    return color ? std::optional<QColor>(schemeMap_.map(*color)) : std::nullopt;
}
