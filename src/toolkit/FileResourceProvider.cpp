/*
 * Serves package resources listed in an index file, from a disk directory or from Qt's built-in
 * resources. init reads "uires.idx", and parseLine turns each valid line into an Entry keyed by
 * the case-folded "type:name". Every lookup goes through that key, or through the folded type when
 * listing. A read joins the directory with the entry's relative path and fetches the bytes with
 * readPackageFile. Malformed lines are collected in errors_ and do not stop the load; init clears
 * earlier state, so it must run before any lookup.
 */
#include "toolkit/FileResourceProvider.h"

#include "config/BoundedFile.h"
#include "config/ProgramName.h"

#include "toolkit/TextUtil.h"

#include <QDir>
#include <QFile>

#include <cstdio>

#include <algorithm>

std::optional<ResourceName> parseResourceName(std::wstring_view text)
{
    const size_t colon = text.find(L':');
    // For example "ICON:app" gives {ICON, app}, while ":app", "ICON:" and "ICON" give none;
    // splitting at the first colon turns "a:b:c" into the name "b:c".
    if (colon == std::wstring_view::npos || colon == 0 || colon + 1 == text.size()) {
        return std::nullopt;
    }
    return ResourceName{std::wstring(text.substr(0, colon)), std::wstring(text.substr(colon + 1))};
}

namespace {

QString foldedKey(const QString& type, const QString& name)
{
    // Both halves are folded, so "Layout:Main" and "layout:MAIN" share one key.
    return type.toCaseFolded() + QLatin1Char(':') + name.toCaseFolded();
}

// A relative path that stays inside the package.
bool isSafeRelativePath(const QString& path)
{
    // A leading ':' is refused because it would address Qt's built-in resources instead of a file
    // of the package.
    if (path.isEmpty() || QDir::isAbsolutePath(path) || path.startsWith(QLatin1Char(':'))) {
        return false;
    }
    const QStringList parts = path.split(QLatin1Char('/'));
    // Splits on '/' only; any ".." component refuses the path, for example "img/../x.png".
    return std::none_of(parts.begin(), parts.end(), [](const QString& p) { return p == QLatin1String(".."); });
}

// A file of the package. Files on disk are read without blocking and up to
// the resource limit, like every file the programs read; the built-in
// package (":/...") is part of the executable.
std::optional<QByteArray> readPackageFile(const QString& path, QString& reason)
{
    // Built-in resources are read whole with QFile; the size limit applies only to files on disk.
    if (path.startsWith(QLatin1Char(':'))) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            reason = file.errorString();
            return std::nullopt;
        }
        return file.readAll();
    }
    const FileReadResult file = readRegularFile(QFile::encodeName(path).toStdString(), kResourceFileLimit);
    // A missing file gets its own wording; every other status other than Read passes on the
    // reader's reason.
    if (file.status == FileReadStatus::Missing) {
        reason = QStringLiteral("the file is missing");
        return std::nullopt;
    }
    if (file.status != FileReadStatus::Read) {
        reason = QString::fromStdString(file.reason);
        return std::nullopt;
    }
    return QByteArray(file.contents.data(), static_cast<qsizetype>(file.contents.size()));
}

}  // namespace

bool FileResourceProvider::init(const QString& directory)
{
    directory_ = directory;
    // Cleared so that a second init does not mix with the entries of an earlier directory.
    entries_.clear();
    byKey_.clear();
    errors_.clear();
    const QString indexPath = directory + QStringLiteral("/uires.idx");
    QString reason;
    const std::optional<QByteArray> index = readPackageFile(indexPath, reason);
    // Only an unreadable index fails init; bad lines still give true.
    if (!index) {
        errors_.push_back(indexPath + QStringLiteral(": cannot be read: ") + reason);
        return false;
    }
    // Trimming each line also drops a trailing '\r'. Numbers start at 1 and count blank and
    // comment lines, so messages match the file.
    const QStringList lines = QString::fromUtf8(*index).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        parseLine(lines[i].trimmed(), static_cast<int>(i + 1), indexPath);
    }
    return true;
}

void FileResourceProvider::parseLine(const QString& line, int lineNumber, const QString& indexPath)
{
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) {
        return;
    }
    auto fail = [&](const QString& why) {
        errors_.push_back(QStringLiteral("%1:%2: %3").arg(indexPath).arg(lineNumber).arg(why));
    };
    // Split at the first '=', so the path may itself contain '='.
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0) {
        fail(QStringLiteral("expected \"type:name = path\""));
        return;
    }
    const QString resource = line.left(equals).trimmed();
    const QString path = line.mid(equals + 1).trimmed();
    const auto parsed = parseResourceName(resource.toStdWString());
    if (!parsed) {
        fail(QStringLiteral("resource name \"%1\" is not \"type:name\"").arg(resource));
        return;
    }
    if (!isSafeRelativePath(path)) {
        fail(QStringLiteral("path \"%1\" must be relative and stay inside the package").arg(path));
        return;
    }
    Entry entry{toQString(parsed->type), toQString(parsed->name), QString(), QString(), path};
    entry.foldedType = entry.type.toCaseFolded();
    entry.key = foldedKey(entry.type, entry.name);
    // Duplicates are judged by the folded key: the first line wins and each later one is reported.
    if (byKey_.contains(entry.key)) {
        fail(QStringLiteral("resource \"%1\" is listed twice").arg(resource));
        return;
    }
    // entries_.size(), read before the push, is the index the new entry takes.
    byKey_.insert(entry.key, entries_.size());
    entries_.push_back(std::move(entry));
}

const FileResourceProvider::Entry* FileResourceProvider::find(std::wstring_view type, std::wstring_view name) const
{
    const auto it = byKey_.constFind(foldedKey(toQString(type), toQString(name)));
    // The pointer into entries_ stays valid only until the next init.
    return it == byKey_.constEnd() ? nullptr : &entries_[*it];
}

bool FileResourceProvider::hasResource(std::wstring_view type, std::wstring_view name) const
{
    return find(type, name) != nullptr;
}

std::optional<QByteArray> FileResourceProvider::readResource(std::wstring_view type, std::wstring_view name,
                                                             QString* failure) const
{
    const Entry* entry = find(type, name);
    if (!entry) {
        if (failure != nullptr) {
            *failure = QStringLiteral("no such resource in the package index");
        }
        return std::nullopt;
    }
    const QString path = directory_ + QLatin1Char('/') + entry->path;
    QString reason;
    std::optional<QByteArray> contents = readPackageFile(path, reason);
    // When the caller passes `failure`, the reason goes there alone; otherwise it is printed to
    // stderr with the program's name.
    if (!contents && failure != nullptr) {
        *failure = reason;
    } else if (!contents) {
        std::fprintf(stderr, "%s: cannot read %s: %s\n", programName().c_str(), qPrintable(path), qPrintable(reason));
    }
    return contents;
}

QString FileResourceProvider::location(std::wstring_view type, std::wstring_view name) const
{
    const Entry* entry = find(type, name);
    // Built from the index alone; whether the file exists is not checked.
    return entry ? directory_ + QLatin1Char('/') + entry->path : QString();
}

std::vector<std::wstring> FileResourceProvider::namesOfType(std::wstring_view type) const
{
    const QString folded = toQString(type).toCaseFolded();
    std::vector<std::wstring> names;
    for (const Entry& e : entries_) {
        // Compares folded types, so listing ignores case; names come in index order.
        if (e.foldedType == folded) {
            names.push_back(e.name.toStdWString());
        }
    }
    return names;
}
