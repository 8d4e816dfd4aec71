#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <map>
#include <optional>
#include <set>

namespace pugi {
class xml_node;
}

// The colour scheme the desktop asks applications to use. The package is
// drawn dark; a light scheme redraws the same skins and colours with the
// colours of a scheme table swapped in.
enum class ColorScheme { Dark, Light };

// The name of a scheme in the package's definitions ("dark", "light").
QString colorSchemeName(ColorScheme scheme);

// A scheme table of the package:
//
//   <scheme>
//     <color from="#13161b" to="#eef1f5"/>       every use of a colour, in named
//     <color from="#ffffff10" to="#0000000d"/>   colours, colour skins, layouts and SVG images
//     <keep src="main:color_panel_png"/>         an image drawn as it is (colours that mean colours)
//   </scheme>
//
// Colours match exactly, opacity included ("#rrggbb" is opaque); colours the
// table does not name stay as they are.
class ColorSchemeMap {
public:
    // Adds the table's entries; false, with `error` set, at the first bad one.
    bool load(const pugi::xml_node& table, QString& error);
    bool empty() const { return colors_.empty() && keep_.empty(); }

    QColor map(const QColor& color) const;
    // The SVG text with every "#rrggbb" the table names replaced, unless the
    // resource is kept as drawn.
    QByteArray mapSvg(const QString& resource, const QByteArray& svg) const;

private:
    std::map<QRgb, QColor> colors_;
    std::set<QString> keep_;  // resource names, lower case
};

// What the desktop asks for now. Linux: the desktop portal's
// "org.freedesktop.appearance" "color-scheme" setting on the session bus
// (1 prefer dark, 2 prefer light); dark when the desktop states no
// preference, has no portal or does not answer within a second.
ColorScheme desktopColorScheme();

// The portal's value (0 no preference, 1 prefer dark, 2 prefer light) as the
// scheme this program uses.
ColorScheme colorSchemeOfPortalValue(unsigned value);
