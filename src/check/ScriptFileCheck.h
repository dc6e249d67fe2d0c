/** @file ScriptFileCheck.h
 *  The check of one script. What the file alone tells (doubled labels, an "#ELSEACT" without a
 *  condition, markup left open) is found once from its reading; what depends on other files (a
 *  label a caller defines or a called block brings in, the file and label a #CALL names, whether
 *  anyone calls a label) is asked of a context each time findings are wanted, so an open document
 *  is checked again when the index of its script folder becomes ready without reading it again.
 *  References resolve as every other tool resolves them (LabelResolver). */
#pragma once

#include "CommandCheck.h"
#include "script/LabelResolver.h"
#include "ScriptFinding.h"
#include "script/ScriptLabelTable.h"
#include "script/ScriptReading.h"

#include <QSet>

#include <functional>

/// What a file's check learns from the other files of its script folder.
struct ScriptCheckContext {
    /// The file has a script folder: #CALL paths are looked for in it.
    bool hasScriptFolder = false;
    /// The files its #CALLs name and the files that call it (null: none known).
    const LabelNeighbourhood *neighbours = nullptr;
    /// The file's identity (see ScriptTexts::identity); empty: worked out when needed.
    QString identity;
    /// The callers are known (the index of the script folder is ready). Until then a reference
    /// that the file cannot resolve is not reported: a caller may define its label.
    bool callersKnown = false;
    /// Given: hints are wanted, and these are the labels (folded, without "@") that other files
    /// use: calls of the script folder bring them in, or files this one calls refer back to them.
    const QSet<QString> *usedLabels = nullptr;
    /// How many other files of the script folder use a command word the table does not know
    /// (in capitals); null: none known.
    std::function<int(const QByteArray &word)> otherFilesUsing;
};

class ScriptFileCheck
{
public:
    ScriptFileCheck() = default;
    ScriptFileCheck(const QString &path, const ScriptReading &reading);

    const QString &path() const { return m_path; }
    const ScriptLabelTable &labels() const { return m_labels; }
    const QVector<ScriptCall> &calls() const { return m_calls; }
    /// What the label resolution knows of the file, under its identity.
    LabelFile labelFile(const QString &identity) const { return {m_path, identity, &m_labels, &m_calls}; }
    /// References in reference places that the file alone cannot resolve (a caller may).
    const QVector<ScriptReference> &unresolved() const { return m_unresolved; }
    const CommandCheck &commands() const { return m_commands; }

    /// Every finding, in line order.
    ScriptFindings findings(const ScriptCheckContext &context) const;

private:
    struct Label {
        QString name; ///< as written, with its "@"s
        int line = 0;
        int column = 0;
    };
    void checkDoubledLabels(const ScriptReading &reading, const QVector<int> &first);
    /// Each label section's first section of its name (letter case aside) in its block, or
    /// outside blocks; -1 for other sections.
    static QVector<int> firstOfNames(const ScriptReading &reading);
    void checkBlocks(const ScriptReading &reading);

    QString m_path;
    ScriptLabelTable m_labels;
    QVector<ScriptCall> m_calls;
    ScriptFindings m_local;
    QVector<ScriptReference> m_unresolved; ///< references in reference places the file cannot resolve
    QVector<Label> m_unreferenced;         ///< labels no reference of the file names, that a hint may name
    CommandCheck m_commands;
    bool m_wrapped = false; ///< written to be called: "{" … "}" around its sections, no label's block
};

/// Checks a whole text on its own (no script folder).
ScriptFindings checkScriptText(const QString &path, const QByteArray &utf8);
