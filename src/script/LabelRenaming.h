/** @file LabelRenaming.h
 *  The edits that rename a label at the places that name it (see LabelReferences.h), for a text
 *  held in memory or in an editor alike, and the plan of a rename across files: every place found
 *  changes, or none does and the plan says which place cannot and why. */
#pragma once

#include "EncodingDetector.h"
#include "LabelReferences.h"

#include <QByteArray>
#include <QString>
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
    bool open = false;   ///< an open document: changed in its editor
    QByteArray utf8;     ///< the text the edits apply to
    FileEncoding encoding = FileEncoding::Cp936; ///< a closed file's, to write it back in
    QByteArray bytes;    ///< a closed file's bytes as read, to put back should a later write fail
    QVector<TextEdit> edits;
};

struct LabelRenamePlan {
    QVector<LabelRenameFile> files;
    int changes = 0;
    /// Why nothing may change: the place that cannot, and why. Empty when every place can.
    QString problem;
};

/// Plans renaming oldName to newName at every place found. texts gives open documents' texts as
/// their editors hold them; other files are read from the disk.
LabelRenamePlan planLabelRename(const LabelReferenceResult &found, const QString &oldName, const QString &newName,
                                const ScriptTexts &texts);
