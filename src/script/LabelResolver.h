/** @file LabelResolver.h
 *  Where a reference leads, across the files of a script folder, in the order the server loads a
 *  script: the labels of the reference's own block, then the rest of its file outside blocks (and
 *  the labels its "#CALL"s bring in), then every label of the blocks those "#CALL"s bring in, then,
 *  for a block that other files call, the labels of those callers, then the server's own labels.
 *  The jumps, the references and renaming, completion, the check, the walk and the map all ask
 *  this one resolution, so no two of them disagree about a label. */
#pragma once

#include "ScriptLabelTable.h"

#include <QString>
#include <QVector>

#include <memory>
#include <vector>

/// What the resolution knows of a file.
struct LabelFile {
    QString path;                            ///< empty: no such file
    QString identity;                        ///< the same for two names of one file (see ScriptTexts::identity)
    const ScriptLabelTable *table = nullptr; ///< null: the file was not read
    const QVector<ScriptCall> *calls = nullptr;
    bool exists() const { return !path.isEmpty(); }
    bool isRead() const { return table && calls; }
};

/// The label a reference leads to.
struct LabelSite {
    enum Kind {
        None,
        Section, ///< a label section of file
        Called,  ///< a "#CALL" of the file brings it in, but the called file or its label was not found
        Server,  ///< one of the server's own dialogues ("@exit", "@buy")
    };
    /// How it was found: in the reference's own file, in a block a "#CALL" brings in, in a caller.
    enum Via { Home, ThroughCall, Caller };
    Kind kind = None;
    Via via = Home;
    LabelFile file;     ///< Section: the file of the section; Called: the file the #CALL names
    int section = -1;   ///< Section: into file's sections
    int call = -1;      ///< the #CALL of the reference's file that brought it in, if one did
    int nameLength = 0; ///< characters of the reference's tail that the name takes

    bool isFound() const { return kind != None; }
    /// Both are the same label section of the same file.
    bool sameSection(const LabelSite &other) const;
    /// The section's label line, or -1.
    int line() const;
    /// The section's name as written ("@main"), or empty.
    QString sectionName() const;
};

/// The files around one file: the files its "#CALL"s name, and the files that call it.
class LabelNeighbourhood
{
public:
    virtual ~LabelNeighbourhood() = default;
    /// The file a #CALL of from names: an empty path where the script folder holds no such file
    /// (or from has none), a file without table where it could not be read.
    virtual LabelFile calledFile(const LabelFile &from, const ScriptCall &call) const = 0;
    /// The files whose "#CALL"s name the file, each once.
    virtual QVector<LabelFile> callersOf(const LabelFile &file) const = 0;
};

/// Resolves the references of one file. It reads what it needs of the neighbourhood once, when
/// first needed; one thread at a time.
class LabelResolver
{
public:
    /// around may be null: the file alone and the server's labels are looked at.
    LabelResolver(const LabelFile &home, const LabelNeighbourhood *around);
    ~LabelResolver();
    LabelResolver(const LabelResolver &) = delete;
    LabelResolver &operator=(const LabelResolver &) = delete;

    const LabelFile &home() const { return m_home; }

    LabelSite resolve(const ScriptReference &reference) const
    {
        return resolve(reference.tail, reference.input, reference.block, reference.line);
    }
    /// A name as a reference on line (in block) would resolve it; line -1: on any line of block.
    LabelSite resolve(QStringView tail, bool input, int block, int line = -1) const;
    /// Every label the reference names: a reference of a called block that its callers answer
    /// names each caller's label (the block runs in each of them); any other names one or none.
    QVector<LabelSite> resolveAll(const ScriptReference &reference) const;
    /// What lies beyond the file for a reference its file alone does not answer (the check knows
    /// which): the blocks its calls bring in, then its callers. The server's labels are not asked.
    LabelSite resolveBeyondFile(const ScriptReference &reference) const;
    /// The same with every caller's answer, as resolveAll gives them.
    QVector<LabelSite> resolveAllBeyondFile(const ScriptReference &reference) const;
    /// The section a #CALL of the home file enters.
    LabelSite callSite(int call) const;
    /// How many callers bring in the line of a reference: they call its block in, or, outside
    /// blocks, the section it stands in.
    int callerCount(const ScriptReference &reference) const;
    /// The label names a reference on line (in block) could find, in the order the resolution
    /// looks, each once (letter case aside): what completion offers there.
    QStringList labelsSeenFrom(int block, int line) const;

private:
    struct Caller;
    QVector<LabelSite> sites(QStringView tail, bool input, int block, int line, bool all) const;
    /// Whether a caller's call entering section entry brings in a line of block.
    bool brings(int entry, int block, int line) const;
    /// The file alone (unless it is known to answer nothing), then the blocks its calls bring in.
    LabelSite withinFile(QStringView tail, bool input, int block, bool fileToo = true) const;
    /// The callers that bring the line in, each answering as the file alone would.
    QVector<LabelSite> throughCallers(QStringView tail, bool input, int block, int line, bool all) const;
    LabelSite siteOf(const ScriptLabelTable::Target &target, LabelSite::Via via) const;
    const LabelFile &called(int call) const;
    const std::vector<std::unique_ptr<Caller>> &callers() const;

    LabelFile m_home;
    const LabelNeighbourhood *m_around;
    bool m_askCallers = true;
    mutable QVector<LabelFile> m_called;
    mutable QVector<bool> m_calledRead;
    mutable std::vector<std::unique_ptr<Caller>> m_callers;
    mutable bool m_callersRead = false;
};
