/** @file LabelRenaming.h
 *  Renaming a label at the places that name it (see LabelReferences.h), without a window: the
 *  edits for a text held in memory or in an editor alike, whether the new name may be given, the
 *  plan across files (every place found changes, or none does and the plan says which place cannot
 *  and why), writing the closed files, and the report. The window asks for the name, changes open
 *  documents in their editors (one undo step each) and shows the report. */
#pragma once

#include "platform/EncodingDetector.h"
#include "LabelReferences.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct TextEdit {
    qsizetype position = 0; ///< UTF-8 bytes from the text's start
    int length = 0;         ///< bytes replaced
    QByteArray text;        ///< what replaces them
};

/// Why a name cannot be a label's ("" when it can): empty, blanks at either end, or a character
/// that ends a name or a line ("]", "<", ">", "/", "@" in front, a line end).
QString labelNameProblem(const QString &name);

/// The edits that rename oldName to newName at places (all in this text), in text order. A place
/// where the text no longer names the label (the text changed since) is left out and counted in
/// skipped. An input reference ("@@name" to "[@@name]") loses the "@" it writes before the name.
QVector<TextEdit> labelRenameEdits(const QByteArray &utf8, const QVector<LabelPlace> &places, const QString &oldName,
                                   const QString &newName, int *skipped = nullptr);

/// Applies edits given in text order (the last first, so the earlier positions hold).
void applyTextEdits(QByteArray &utf8, const QVector<TextEdit> &edits);

/// One file's part of a rename.
struct LabelRenameFile {
    QString path;
    bool open = false;                           ///< an open document: changed in its editor
    QByteArray utf8;                             ///< the text the edits apply to
    FileEncoding encoding = FileEncoding::Cp936; ///< a closed file's, to write it back in
    QByteArray bytes; ///< a closed file's bytes as read, to put back should a later write fail
    QVector<TextEdit> edits;
};

struct LabelRenamePlan {
    QVector<LabelRenameFile> files;
    int changes = 0;
    /// Why nothing may change: the place that cannot, and why. Empty when every place can.
    QString problem;

    /// The files with something to change, in plan order.
    QStringList changedPaths() const;
};

/// A label found by a search, and the name it is to be given.
struct LabelRenameRequest {
    QString path;    ///< the file whose section is the label ("" for an untitled document)
    int line = -1;   ///< the label's line
    QString oldName; ///< after the "@"
    QString newName;
};

/// Why the request's new name cannot be given ("" when it can, and when it is the old name): not a
/// label's name, a character code page 936 cannot save, or a label its references could then find
/// instead (letter case aside, in its block or outside blocks). texts gives open documents' texts;
/// the label's file is read from the disk when it is not open.
QString labelRenameProblem(const LabelRenameRequest &request, const ScriptTexts &texts);

/// Plans renaming oldName to newName at every place found. texts gives open documents' texts as
/// their editors hold them; other files are read from the disk.
LabelRenamePlan planLabelRename(const LabelReferenceResult &found, const QString &oldName, const QString &newName,
                                const ScriptTexts &texts);

/// What writing a plan's closed files did.
struct LabelRenameWrites {
    QStringList written;     ///< closed files written, in plan order
    QString failedPath;      ///< the file that could not be written; empty when every one was
    QString failure;         ///< why it could not
    QStringList notRestored; ///< files written before the failure that could not be put back
    bool ok() const { return failedPath.isEmpty(); }
};

/// Writes the plan's closed files whole and in their own encoding, as a save writes a document. A
/// failed write puts back the files written before it, so the disk is as it was or all written.
LabelRenameWrites writeLabelRenameFiles(const LabelRenamePlan &plan);

/// The report of a rename. With a plan problem or a failed write it says that nothing was renamed.
struct LabelRenameReport {
    QString oldName;
    QString newName;
    int changes = 0;
    QString refusal; ///< the plan's problem, when there was one
    LabelRenameWrites writes;
    QStringList changedOpen;  ///< names of the open documents changed in their editors
    QStringList errorsBefore; ///< the check's errors in the changed files before the rename
    QStringList errorsAfter;  ///< and after it

    /// The errors the rename brought: those after it that were not there before.
    QStringList newErrors() const;
    /// Whether the report warns: nothing renamed, or the rename broke something.
    bool warns() const;
    QString text() const;
};
