/*
 * Builds widget trees from layout XML. createChildren walks an element's children: it expands
 * <include> from another layout resource, adds stretches, lets the parent consume the elements it
 * handles, and otherwise creates a widget by tag through createWindow. createWindow applies
 * attributes, attaches the widget, recurses into its children and then calls onCreated.
 * LayoutContext gathers errors and warnings with their source locations. It keeps a stack of
 * sources, so messages point at the included file being read, and catches include cycles by
 * resource name. Problems are recorded and the build goes on.
 */
#include "toolkit/LayoutBuilder.h"

#include "toolkit/SApplication.h"
#include "toolkit/SWindow.h"
#include "toolkit/TextUtil.h"

#include <QDebug>

#include <algorithm>

namespace {

std::wstring wide(const char* utf8) { return QString::fromUtf8(utf8).toStdWString(); }

void includeLayout(LayoutContext& context, SWindow& parent, const pugi::xml_node& element)
{
    const pugi::xml_attribute src = element.attribute("src");
    // Any attribute other than "src" is reported, but the include still goes ahead.
    for (const pugi::xml_attribute& a : element.attributes()) {
        if (std::string_view(a.name()) != "src") {
            context.error(element, QStringLiteral("unknown attribute \"%1\" on <include>").arg(QString::fromUtf8(a.name())));
        }
    }
    if (!src) {
        context.error(element, QStringLiteral("<include> needs \"src\""));
        return;
    }
    const std::wstring name = wide(src.value());
    const SApplication* app = SApplication::instance();
    auto source = std::make_unique<XmlSource>();
    // On failure loadXml leaves the reason in the source's error(), which goes into the message.
    if (!app || !app->loadXml(name, *source)) {
        context.error(element, QStringLiteral("cannot include \"%1\": %2").arg(toQString(name), source->error()));
        return;
    }
    if (std::string_view(source->root().name()) != "layout") {
        context.error(element, QStringLiteral("\"%1\" has root <%2>, expected <layout>")
                                   .arg(toQString(name), QString::fromUtf8(source->root().name())));
        return;
    }
    // The root must be <layout>, and that element takes no attributes, so each attribute on it is
    // an error.
    const pugi::xml_node root = source->root();
    for (const pugi::xml_attribute& a : root.attributes()) {
        context.error(root, QStringLiteral("unknown attribute \"%1\" on <layout>").arg(QString::fromUtf8(a.name())));
    }
    // enterInclude takes ownership of the source; on a cycle it reports the error and the document
    // is freed here.
    if (!context.enterInclude(element, name, std::move(source))) {
        return;
    }
    // The root is read through context.source(), the source just pushed, so issues inside are
    // placed in the included file; the children go straight to the including parent with no
    // wrapper widget.
    LayoutBuilder::createChildren(context, parent, context.source().root());
    // Must pair with each successful enterInclude, so that later issues point back at the
    // including file.
    context.leaveInclude();
}

void addStretch(LayoutContext& context, SWindow& parent, const pugi::xml_node& element)
{
    // The default weight is 1 and 0 is accepted; a negative or non-integer value is reported and
    // the last good value is kept.
    int weight = 1;
    for (const pugi::xml_attribute& a : element.attributes()) {
        if (std::string_view(a.name()) == "weight") {
            const auto value = attrToStrictInt(wide(a.value()));
            if (!value || *value < 0) {
                context.error(element, QStringLiteral("bad value \"%1\" for \"weight\"").arg(QString::fromUtf8(a.value())));
                continue;
            }
            weight = *value;
        } else {
            context.error(element, QStringLiteral("unknown attribute \"%1\" on <stretch>").arg(QString::fromUtf8(a.name())));
        }
    }
    // A Pos layout cannot take a stretch, so the element is reported and ignored.
    if (parent.layoutKind() == SWindow::LayoutKind::Pos) {
        context.error(element, QStringLiteral("<stretch> needs a box layout (\"vbox\" or \"hbox\")"));
        return;
    }
    parent.addStretch(weight);
}

}  // namespace

// The top document, which the context does not own, is the first entry of the source stack.
LayoutContext::LayoutContext(const XmlSource& source) { sources_.push_back(&source); }

LayoutContext::~LayoutContext() = default;

void LayoutContext::error(const pugi::xml_node& node, const QString& message)
{
    // where() asks the top of the stack, so the node must belong to the document being read at
    // that moment.
    issues_.push_back(LayoutIssue{true, source().where(node), message});
}

void LayoutContext::warning(const pugi::xml_node& node, const QString& message)
{
    issues_.push_back(LayoutIssue{false, source().where(node), message});
}

// Warnings do not count; only issues marked as errors do.
bool LayoutContext::hasErrors() const
{
    return std::any_of(issues_.begin(), issues_.end(), [](const LayoutIssue& i) { return i.error; });
}

QString LayoutContext::errorText() const
{
    QStringList lines;
    for (const LayoutIssue& issue : issues_) {
        lines << issue.text();
    }
    return lines.join(QLatin1Char('\n'));
}

bool LayoutContext::enterInclude(const pugi::xml_node& at, const std::wstring& resourceName,
                                 std::unique_ptr<XmlSource> source)
{
    // A cycle is a name already on the include stack, compared without case: A including B
    // including A is caught. The same file included twice side by side is allowed, because
    // leaveInclude pops its name.
    const bool cycle = std::any_of(includeNames_.begin(), includeNames_.end(),
                                   [&](const std::wstring& n) { return equalsNoCase(n, resourceName); });
    if (cycle) {
        error(at, QStringLiteral("\"%1\" includes itself").arg(toQString(resourceName)));
        return false;
    }
    includeNames_.push_back(resourceName);
    // sources_ holds raw pointers as a stack, and included_ owns the documents, so nodes stay
    // alive after leaveInclude pops them.
    sources_.push_back(source.get());
    included_.push_back(std::move(source));
    return true;
}

void LayoutContext::leaveInclude()
{
    includeNames_.pop_back();
    sources_.pop_back();
    // The included document is freed with the context, once the build is over.
}

namespace {

// Attributes that name a skin of the pool ("skin", "iconSkin", ...).
bool namesSkin(std::string_view attribute)
{
    // "skin" and "iconSkin" match, but "Skin" alone does not, because the size must be greater
    // than 4.
    return attribute == "skin" || (attribute.size() > 4 && attribute.substr(attribute.size() - 4) == "Skin");
}

// A skin name the pool does not hold leaves the widget without its picture;
// it is told with the layout's file and line, and the widget shows the
// placeholder instead of nothing.
void checkSkinName(LayoutContext& context, SWindow& widget, const pugi::xml_node& element,
                                  const pugi::xml_attribute& attribute)
{
    SApplication* app = SApplication::instance();
    const std::wstring name = wide(attribute.value());
    // "none" asks for no skin at all.
    if (app == nullptr || !namesSkin(attribute.name()) || name.empty() || name == L"none" ||
        app->skinPool().contains(name)) {
        return;
    }
    const QString message = QStringLiteral("unknown skin \"%1\" for \"%2\" on <%3>")
                                .arg(QString::fromUtf8(attribute.value()), QString::fromUtf8(attribute.name()),
                                     QString::fromUtf8(element.name()));
    // Only a warning, so the build can still succeed; the application also records it and prints
    // it to stderr.
    context.warning(element, message);
    app->noteResourceProblem(context.source().where(element) + QStringLiteral(": ") + message);
    // Runs after the widget has accepted the unknown name, and replaces it with the placeholder.
    widget.setAttribute(wide(attribute.name()), SApplication::kPlaceholderSkinName, true);
}

}  // namespace

void LayoutBuilder::applyAttributes(LayoutContext& context, SWindow& widget, const pugi::xml_node& element,
                                    std::initializer_list<std::string_view> skip)
{
    for (const pugi::xml_attribute& a : element.attributes()) {
        const std::string_view name = a.name();
        // Names in `skip` are left for the caller to handle itself.
        if (std::find(skip.begin(), skip.end(), name) != skip.end()) {
            continue;
        }
        switch (widget.setAttribute(wide(a.name()), wide(a.value()), true)) {
        case AttrResult::Applied:
            // Skin names are checked only once the widget has accepted the value.
            checkSkinName(context, widget, element, a);
            break;
        case AttrResult::Unknown:
            context.error(element, QStringLiteral("unknown attribute \"%1\" on <%2>")
                                       .arg(QString::fromUtf8(a.name()), QString::fromUtf8(element.name())));
            break;
        case AttrResult::Rejected:
            context.error(element, QStringLiteral("bad value \"%1\" for \"%2\" on <%3>")
                                       .arg(QString::fromUtf8(a.value()), QString::fromUtf8(a.name()),
                                            QString::fromUtf8(element.name())));
            break;
        }
    }
}

SWindow* LayoutBuilder::createWindow(LayoutContext& context, SWindow& parent, const pugi::xml_node& element)
{
    const SApplication* app = SApplication::instance();
    // The factory receives the parent as the new widget's QWidget parent; with no application
    // every tag is unknown.
    SWindow* widget = app ? app->createWindowByTag(wide(element.name()), &parent) : nullptr;
    if (!widget) {
        context.error(element, QStringLiteral("unknown element <%1>").arg(QString::fromUtf8(element.name())));
        return nullptr;
    }
    // Attributes come before attaching and before children; onCreated runs last, once the whole
    // subtree exists.
    applyAttributes(context, *widget, element);
    parent.addChildWidget(widget);
    createChildren(context, *widget, element);
    widget->onCreated();
    return widget;
}

void LayoutBuilder::createChildren(LayoutContext& context, SWindow& parent, const pugi::xml_node& element)
{
    for (const pugi::xml_node& child : element.children()) {
        if (child.type() != pugi::node_element) {
            continue;
        }
        const std::string_view tag = child.name();
        if (tag == "include") {
            includeLayout(context, parent, child);
        } else if (tag == "stretch") {
            addStretch(context, parent, child);
        } else if (!parent.handleChildElement(context, child)) {
            createWindow(context, parent, child);
        }
    }
}

bool LayoutBuilder::buildChildren(SWindow& parent, const pugi::xml_node& element, const QString& label)
{
    // The context needs a source, so a minimal document labelled with `label` stands in for the
    // layout resource.
    XmlSource detached;
    detached.parse(QByteArrayLiteral("<detached/>"), label);
    LayoutContext context(detached);
    createChildren(context, parent, element);
    for (const LayoutIssue& issue : context.issues()) {
        // Every issue, warning or error, is printed with the label and its message only.
        qWarning().noquote() << label << issue.message;
    }
    // True when no errors were recorded; warnings alone do not fail the build.
    return !context.hasErrors();
}
