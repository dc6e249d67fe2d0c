/** @file LabelRenaming.cpp
 *  Finding each place in the text and checking that it still names the label; a rename's closed
 *  files written all or none. */
#include "LabelRenaming.h"

#include "platform/Cp936Codec.h"
#include "platform/FileName.h"
#include "LabelIndex.h"
#include "platform/RegularFile.h"
#include "ScriptLabelTable.h"
#include "ScriptFileText.h"
#include "ScriptReader.h"

#include <QDir>

#include <algorithm>

namespace {

// Paths in messages go through FileNameForDisplay and are then written with the platform's own
// separators.
QString shownPath(const QString &path) { return QDir::toNativeSeparators(FileNameForDisplay(path)); }

} // namespace

// The checks run in a fixed order, so the first rule broken is the one reported: empty, then
// blanks at either end, then a leading "@@", then the first forbidden character met. A single
// leading "@" passes, so an input label's name such as "@input" stays valid. A tab is named in the
// message as "Tab" because the character itself would not show.
QString labelNameProblem(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("标签名不能为空。");
    if (name.trimmed() != name)
        return QStringLiteral("标签名的首尾不能是空格。");
    if (name.startsWith(QLatin1String("@@")))
        return QStringLiteral("标签名不能以 @@ 开头。");
    for (const QChar c : name)
        if (c == u']' || c == u'[' || c == u'<' || c == u'>' || c == u'/' || c == u'\r' || c == u'\n' || c == u'\t')
            return QStringLiteral("标签名不能含有“%1”。").arg(c == u'\t' ? QStringLiteral("Tab") : QString(c));
    return {};
}

QVector<TextEdit> labelRenameEdits(const QByteArray &utf8, const QVector<LabelPlace> &places, const QString &oldName,
                                   const QString &newName, int *skipped)
{
    // Lines by the editor's rules: LF, CR LF or a lone CR.
    const QVector<ScriptLineSpan> lines = scriptLinesOf(utf8);
    // Both sides are compared through LabelIndex::fold, so a place written in a form that fold
    // makes equal still names the label. The replacement is always the new name exactly as given.
    const QString oldFolded = LabelIndex::fold(oldName);
    // An input label's name starts with "@"; its references write "@@" and then the rest.
    const bool input = oldName.startsWith(QLatin1Char('@')) && newName.startsWith(QLatin1Char('@'));
    QVector<TextEdit> edits;
    // Counts the places left out: a line the text no longer has, bytes beyond the text's end, or
    // bytes that no longer read as the old name.
    int left = 0;
    for (const LabelPlace &place : places) {
        if (place.line < 0 || place.line >= lines.size()) {
            ++left;
            continue;
        }
        // The name's byte offset is the line's start in the UTF-8 text plus the place's byte
        // column.
        const qsizetype at = lines.at(place.line).start + place.column;
        if (at < 0 || at + place.length > utf8.size()) {
            ++left;
            continue;
        }
        const QString there = LabelIndex::fold(QString::fromUtf8(utf8.constData() + at, place.length));
        QString replacement;
        if (there == oldFolded)
            replacement = newName;
        else if (input && there == oldFolded.mid(1))
            replacement = newName.mid(1);
        else {
            ++left;
            continue;
        }
        // The edit replaces the place's old byte length, so the new text may be longer or shorter
        // than what it replaces.
        edits.append({at, place.length, replacement.toUtf8()});
    }
    // Sorting by position lets applyTextEdits work from the end. std::unique keeps the first edit
    // of each run with equal positions.
    std::sort(edits.begin(), edits.end(), [](const TextEdit &a, const TextEdit &b) { return a.position < b.position; });
    // Two places on the same bytes (a list given twice) are one edit.
    edits.erase(std::unique(edits.begin(), edits.end(),
                            [](const TextEdit &a, const TextEdit &b) { return a.position == b.position; }),
                edits.end());
    // skipped is optional: a null pointer means the caller does not want the count.
    if (skipped)
        *skipped = left;
    return edits;
}

void applyTextEdits(QByteArray &utf8, const QVector<TextEdit> &edits)
{
    // Working backwards keeps every earlier position valid, because a replacement further on never
    // shifts the bytes before it. The edits must be sorted by position and must not overlap.
    for (auto it = edits.crbegin(); it != edits.crend(); ++it)
        utf8.replace(it->position, it->length, it->text);
}

// Any failed check refuses the whole rename with one message, and the refused plan has no files.
// The checks run in this order: unreadable files, then places that also name another label, then
// each file's read, its write permission and whether its text has changed.
LabelRenamePlan planLabelRename(const LabelReferenceResult &found, const QString &oldName, const QString &newName,
                                const ScriptTexts &texts)
{
    LabelRenamePlan plan;
    // Nothing is planned where anything cannot be.
    const auto refuse = [](const QString &problem) {
        LabelRenamePlan none;
        none.problem = problem;
        return none;
    };
    const auto shown = shownPath;
    // An unreadable file might still hold references, so the search may be incomplete and nothing
    // is planned. Only the first unreadable path is named.
    if (!found.unreadable.isEmpty())
        return refuse(
            QStringLiteral("无法读取 %1，不能确定其中有没有引用这个标签。").arg(shown(found.unreadable.first())));
    for (const LabelPlace &place : found.places) {
        // Renaming such a place would take the reference away from the other caller's label, so
        // the first such place refuses the rename.
        if (!place.alsoNames.isEmpty())
            return refuse(QStringLiteral("%1 第 %2 行的引用同时指向 %3：它所在的块被多个脚本调用，"
                                         "只改这一处会让另一个脚本的选项失效。")
                              .arg(shown(place.path))
                              .arg(place.line + 1)
                              .arg(place.alsoNames));
    }
    // Each file once, in the order found.
    QStringList paths;
    // The first-seen order is kept, so files follow the order of the places in the search result.
    for (const LabelPlace &place : found.places)
        if (!paths.contains(place.path))
            paths << place.path;
    for (const QString &path : paths) {
        LabelRenameFile file;
        file.path = path;
        // An open document takes its editor's text, which may differ from the disk. A closed file
        // is read from the disk, and its raw bytes are kept in file.bytes so they can be put back
        // if a later write fails.
        file.open = texts.isOpen(path);
        if (file.open) {
            texts.text(path, file.utf8);
        } else {
            const FileProblem read = ReadRegularFile(path, file.bytes);
            if (read != FileProblem::None)
                return refuse(QStringLiteral("无法读取 %1（%2）。").arg(shown(path), DescribeFileProblem(read, false)));
            // A closed file that cannot be written is refused now, before any file is touched.
            if (!MayWriteFile(path))
                return refuse(QStringLiteral("%1 是只读文件，无法更改。").arg(shown(path)));
            // The bytes are converted to UTF-8 and the encoding is recorded, so the file is
            // written back in the same encoding.
            file.utf8 = scriptTextOf(file.bytes, &file.encoding);
        }
        for (const LabelPlace &place : found.places) {
            if (place.path != path)
                continue;
            int skipped = 0;
            // Each place is checked on its own, so the first one whose text has changed is
            // reported with its line (shown counting from one). Any such place refuses the whole
            // plan.
            const QVector<TextEdit> one = labelRenameEdits(file.utf8, {place}, oldName, newName, &skipped);
            if (skipped > 0)
                return refuse(
                    QStringLiteral("%1 第 %2 行在查找之后已被改动，请重新查找。").arg(shown(path)).arg(place.line + 1));
            file.edits += one;
        }
        // This repeats the sort and duplicate removal of labelRenameEdits across all of the file's
        // places, because each call above saw only one place.
        std::sort(file.edits.begin(), file.edits.end(),
                  [](const TextEdit &a, const TextEdit &b) { return a.position < b.position; });
        file.edits.erase(std::unique(file.edits.begin(), file.edits.end(),
                                     [](const TextEdit &a, const TextEdit &b) { return a.position == b.position; }),
                         file.edits.end());
        // changes is counted after duplicates are dropped, so a place given twice counts once.
        plan.changes += int(file.edits.size());
        plan.files.append(std::move(file));
    }
    return plan;
}

QStringList LabelRenamePlan::changedPaths() const
{
    QStringList paths;
    for (const LabelRenameFile &file : files)
        if (!file.edits.isEmpty())
            paths << file.path;
    return paths;
}

// Any name that folds to the old one is accepted without looking for a clash, so a rename that
// only changes letter case is allowed.
QString labelRenameProblem(const LabelRenameRequest &request, const ScriptTexts &texts)
{
    const QString problem = labelNameProblem(request.newName);
    if (!problem.isEmpty())
        return problem;
    if (!Cp936::canEncode(request.newName))
        return QStringLiteral("标签名含有 GBK 编码无法保存的字符。");
    if (LabelIndex::fold(request.newName) == LabelIndex::fold(request.oldName))
        return {};
    QByteArray utf8;
    texts.text(request.path, utf8);
    const ScriptLabelTable table(readScript(utf8));
    // Takes the block of the section on the request's line. When no section is on that line, block
    // stays -1 and the clash is looked for outside blocks.
    int block = -1;
    for (const ScriptSection &section : table.sections())
        if (section.line == request.line)
            block = section.block;
    // A clash is any label that table.find finds for the new name from that block.
    if (table.find(request.newName, block).isValid())
        return QStringLiteral("标签 @%1 已存在，不能重命名为它。").arg(request.newName);
    return {};
}

// Open files are skipped, because their editors change them. Each closed file is written from a
// copy of its planned text with the edits applied, converted back to its own encoding.
LabelRenameWrites writeLabelRenameFiles(const LabelRenamePlan &plan)
{
    LabelRenameWrites writes;
    QVector<const LabelRenameFile *> written;
    for (const LabelRenameFile &file : plan.files) {
        if (file.open || file.edits.isEmpty())
            continue;
        QByteArray utf8 = file.utf8;
        applyTextEdits(utf8, file.edits);
        const FileWriteResult saved = WriteRegularFile(file.path, scriptFileBytes(utf8, file.encoding));
        // At the first failed write, every file already written is rewritten with its bytes as
        // read. Files that cannot be put back go into notRestored, and written is cleared, so the
        // report says that nothing was saved.
        if (!saved.ok()) {
            writes.failedPath = file.path;
            writes.failure = DescribeWriteResult(saved);
            for (const LabelRenameFile *done : written)
                if (!WriteRegularFile(done->path, done->bytes).ok())
                    writes.notRestored << done->path;
            writes.written.clear();
            return writes;
        }
        // These pointers into plan.files stay valid because plan is a const reference that the
        // loop does not change.
        written << &file;
        writes.written << file.path;
    }
    return writes;
}

// Errors are compared as exact strings: one present both before and after the rename is not new.
QStringList LabelRenameReport::newErrors() const
{
    QStringList errors;
    for (const QString &error : errorsAfter)
        if (!errorsBefore.contains(error))
            errors << error;
    return errors;
}

// A refusal, a failed write or any new error makes the report warn.
bool LabelRenameReport::warns() const { return !refusal.isEmpty() || !writes.ok() || !newErrors().isEmpty(); }

// A refusal is reported first, then a failed write together with whether the files could be put
// back. Only a rename that went through lists the changed open documents, the saved files and the
// new errors.
QString LabelRenameReport::text() const
{
    if (!refusal.isEmpty())
        return QStringLiteral("标签 @%1 没有重命名，没有更改任何文件：\n\n%2").arg(oldName, refusal);
    if (!writes.ok()) {
        QString report = QStringLiteral("标签 @%1 没有重命名：无法写入 %2（%3）。")
                             .arg(oldName, shownPath(writes.failedPath), writes.failure);
        if (writes.notRestored.isEmpty())
            return report + QStringLiteral("\n\n已写入的文件都已恢复原样，没有更改任何文件。");
        QStringList names;
        for (const QString &path : writes.notRestored)
            names << shownPath(path);
        return report + QStringLiteral("\n\n下列文件无法恢复原样，请检查：\n") + names.join(QLatin1Char('\n'));
    }
    QString report = QStringLiteral("标签 @%1 已重命名为 @%2，共更改 %3 处。").arg(oldName, newName).arg(changes);
    if (!changedOpen.isEmpty())
        report += QStringLiteral("\n\n打开的文档（可以撤销，尚未保存）：\n") + changedOpen.join(QLatin1Char('\n'));
    if (!writes.written.isEmpty()) {
        QStringList names;
        for (const QString &path : writes.written)
            names << shownPath(path);
        report += QStringLiteral("\n\n已保存的文件：\n") + names.join(QLatin1Char('\n'));
    }
    const QStringList broken = newErrors();
    if (!broken.isEmpty())
        report += QStringLiteral("\n\n改名后检查发现新的错误：\n") + broken.join(QLatin1Char('\n'));
    return report;
}
