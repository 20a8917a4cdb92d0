/*
 * Turns a typed name, a folder and a filter mask into the decision behind the OK button, without a
 * window or disk access of its own: whether a file exists is asked through the caller's callback.
 * DecideOk builds the full path, lets ApplyMaskExtension settle the extension and then asks about
 * existence, so the answer concerns the name that is returned. Nothing is remembered between
 * calls.
 */
#include "shell/DialogRules.h"

#include <QDir>
#include <QRegularExpression>

namespace DialogRules {

QList<FilterEntry> ParseFilter(const QString& filter)
{
    QList<FilterEntry> result;
    const QStringList parts = filter.split(u'|');
    for (int i = 0; i < parts.size(); i += 2) {
        FilterEntry e;
        e.description = parts.at(i);
        e.mask = i + 1 < parts.size() ? parts.at(i + 1).trimmed() : QString();
        // A trailing '|' leaves an empty last part: "Plans|*.rq|" splits into three, and the third
        // would become a nameless "*.*" entry if this test came after the default mask below.
        if (e.description.isEmpty() && e.mask.isEmpty())
            continue;
        if (e.mask.isEmpty())
            e.mask = QStringLiteral("*.*");
        result << e;
    }
    return result;
}

QStringList MaskPatterns(const QString& mask)
{
    QStringList result;
    for (const QString& p : mask.split(u';')) {
        const QString t = p.trimmed();
        if (!t.isEmpty())
            result << t;
    }
    return result;
}

namespace {

bool matchesPattern(const QString& name, const QString& pattern)
{
    // "*.*" means every file, also one without a dot.
    if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*"))
        return true;
    const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(
                                    pattern, QRegularExpression::UnanchoredWildcardConversion),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(name);
    // The expression is unanchored, so a hit inside the name is not enough: under "*.rq" the name
    // "a.rq.bak" matches four of its eight characters and is refused.
    return m.hasMatch() && m.capturedStart() == 0 && m.capturedLength() == name.size();
}

bool hasWildcard(const QString& s)
{
    return s.contains(u'*') || s.contains(u'?') || s.contains(u'[');
}

} // namespace

bool MatchesMask(const QString& fileName, const QString& mask)
{
    const QStringList patterns = MaskPatterns(mask);
    if (patterns.isEmpty())
        return true;
    for (const QString& p : patterns)
        if (matchesPattern(fileName, p))
            return true;
    return false;
}

namespace {

// The extension a pattern asks for: from its first '.' ("*.rq" -> ".rq").
QString patternExtension(const QString& pattern)
{
    const qsizetype dot = pattern.indexOf(u'.');
    return dot >= 0 ? pattern.mid(dot) : pattern;
}

// Whether one of the name's extensions is ext: "a.rq.bak" has ".rq" and
// ".bak"; a leading dot belongs to the name (".hidden" has none).
bool hasExtension(const QString& name, const QString& ext)
{
    for (qsizetype i = name.indexOf(u'.', 1); i > 0; i = name.indexOf(u'.', i + 1)) {
        const QStringView rest = QStringView(name).mid(i);
        // The extension has to end at the end of the name or at another dot: ".rq" is found in
        // "a.rq.bak" but not in "a.rqx". The size test comes first, so the index is read only when
        // rest is longer than ext.
        if (rest.startsWith(ext, Qt::CaseInsensitive) && (rest.size() == ext.size() || rest[ext.size()] == u'.'))
            return true;
    }
    return false;
}

} // namespace

QString ApplyMaskExtension(const QString& path, const QString& mask)
{
    // Without a slash the index is -1, which makes dir empty and name the whole path.
    const int slash = int(path.lastIndexOf(u'/'));
    const QString dir = path.left(slash + 1);
    const QString name = path.mid(slash + 1);
    const QStringList patterns = MaskPatterns(mask);
    if (patterns.isEmpty() || name.isEmpty() || MatchesMask(name, mask))
        return path;
    const QString ext = patternExtension(patterns.first());
    if (hasWildcard(ext))
        return path;
    // A name that already carries an extension of the mask keeps it as typed.
    for (const QString& p : patterns) {
        // A pattern without a dot comes back whole from patternExtension; the test for a leading
        // dot keeps it out of the comparison.
        const QString e = patternExtension(p);
        if (!hasWildcard(e) && e.startsWith(u'.') && hasExtension(name, e))
            return path;
    }
    // The last extension is replaced; a name without one (a leading dot is
    // no extension) gets the mask's.
    const int nameDot = int(name.lastIndexOf(u'.'));
    // Only the part from the last dot on is dropped: "plan.v2.txt" under "*.rq" becomes
    // "plan.v2.rq".
    const QString base = nameDot > 0 ? name.left(nameDot) : name;
    return dir + base + ext;
}

NameSync SyncName(const QString& boxText, const QString& mask, const QString& fileName)
{
    NameSync s;
    if (boxText == mask) {
        s.fileName = fileName;
        s.boxText = fileName;
    } else {
        s.fileName = boxText;
        s.boxText = boxText;
    }
    return s;
}

QString JoinSelection(const QStringList& names)
{
    return names.join(u';');
}

OkDecision DecideOk(const QString& folder, const QString& nameText, const QString& mask, bool saveMode,
                    int selectedCount, const std::function<bool(const QString&)>& fileExists)
{
    OkDecision d;
    QString dir = QDir::cleanPath(folder);
    if (nameText.trimmed().isEmpty()) {
        d.action = OkAction::EmptyName;
        d.directory = dir;
        return d;
    }
    QString path;
    if (QDir::isAbsolutePath(nameText)) {
        path = QDir::cleanPath(nameText);
        dir = path.left(int(path.lastIndexOf(u'/')));
        // For "/a.rq" the last slash is at index 0 and the folder part is empty, so the root is
        // put back.
        if (dir.isEmpty())
            dir = QStringLiteral("/");
    } else {
        path = (dir.endsWith(u'/') ? dir : dir + u'/') + nameText;
    }
    d.directory = dir;
    d.fileName = ApplyMaskExtension(path, mask);
    // An empty callback counts as "no such file".
    const bool exists = fileExists && fileExists(d.fileName);
    if (exists)
        d.action = saveMode ? OkAction::ConfirmOverwrite : OkAction::Accept;
    else if (saveMode || selectedCount >= 2)
        d.action = OkAction::Accept;
    else
        d.action = OkAction::NotFound;
    return d;
}

} // namespace DialogRules
