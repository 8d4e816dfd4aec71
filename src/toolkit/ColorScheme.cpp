/*
 * Converts colours between the dark package and a light scheme. load reads a scheme table into an
 * exact RGBA map and a set of resources to keep, map swaps a single colour, and mapSvg rewrites
 * the six-digit hex colours in SVG text through map. Helpers also name a scheme and turn the
 * portal's value into a scheme.
 */
#include "toolkit/ColorScheme.h"

#include "toolkit/Color.h"

#include <QRegularExpression>

#include <pugixml.hpp>

QString colorSchemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::Light ? QStringLiteral("light") : QStringLiteral("dark");
}

ColorScheme colorSchemeOfPortalValue(unsigned value)
{
    // Only 2 gives Light; 0, 1 and any other value give Dark.
    return value == 2 ? ColorScheme::Light : ColorScheme::Dark;
}

bool ColorSchemeMap::load(const pugi::xml_node& table, QString& error)
{
    for (const pugi::xml_node& node : table.children()) {
        if (node.type() != pugi::node_element) {
            continue;
        }
        const std::string_view kind = node.name();
        if (kind == "keep") {
            // Lowered here and in mapSvg, so keep names match without regard to case.
            keep_.insert(QString::fromUtf8(node.attribute("src").value()).toLower());
            continue;
        }
        if (kind != "color") {
            error = QStringLiteral("unknown element <%1>").arg(QString::fromUtf8(node.name()));
            return false;
        }
        const auto from = parseColorText(QString::fromUtf8(node.attribute("from").value()).toStdWString());
        const auto to = parseColorText(QString::fromUtf8(node.attribute("to").value()).toStdWString());
        if (!from || !to) {
            error = QStringLiteral("<color> needs the colours \"from\" and \"to\"");
            return false;
        }
        // Keyed by the full RGBA value, so "#ffffff" and "#ffffff10" are separate entries; a
        // repeated "from" replaces the earlier entry.
        colors_[from->rgba()] = *to;
    }
    return true;
}

QColor ColorSchemeMap::map(const QColor& color) const
{
    const auto found = colors_.find(color.rgba());
    return found == colors_.end() ? color : found->second;
}

QByteArray ColorSchemeMap::mapSvg(const QString& resource, const QByteArray& svg) const
{
    // The bytes come back untouched when the table has no colours, when the resource is kept, or
    // when the text has no "<svg".
    if (colors_.empty() || keep_.count(resource.toLower()) != 0 || !svg.contains("<svg")) {
        return svg;
    }
    // The lookahead stops it from matching the first six digits of an eight-digit colour or a
    // longer run of hex; three-digit colours are not matched.
    static const QRegularExpression hexColour(QStringLiteral("#([0-9a-fA-F]{6})(?![0-9a-zA-Z_])"));
    const QString text = QString::fromUtf8(svg);
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    for (auto it = hexColour.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QColor from(QLatin1Char('#') + match.captured(1));
        const QColor to = map(from);
        out += QStringView(text).mid(done, match.capturedStart() - done);
        // An unmapped colour keeps its exact original text, letter case included; a mapped one is
        // written as lower-case "#rrggbb", so the target's opacity is dropped.
        out += to == from ? match.captured(0) : to.name(QColor::HexRgb);
        done = match.capturedEnd();
    }
    out += QStringView(text).mid(done);
    return out.toUtf8();
}
