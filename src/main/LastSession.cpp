/** @file LastSession.cpp
 *  The last session in the per-user settings. File names are kept as their bytes, so a name that
 *  is not UTF-8 comes back as the same file. */
#include "LastSession.h"

#include "platform/FileName.h"

#include <QSettings>

namespace {

QSettings store() { return QSettings(QStringLiteral("ScintillaClass"), QStringLiteral("ZorEditor")); }

/// More documents than anyone keeps open; a damaged count beyond it (a size of two thousand
/// million took most of an hour to look through) is not believed.
constexpr int DocumentLimit = 500;

} // namespace

LastSession LastSession::load()
{
    QSettings s = store();
    LastSession session;
    const int n = qMin(s.beginReadArray(QStringLiteral("LastSession/Documents")), DocumentLimit);
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        Document d;
        d.file = FileNameFromBytes(s.value(QStringLiteral("File")).toByteArray());
        d.caret = s.value(QStringLiteral("Caret")).toLongLong();
        d.firstVisibleLine = s.value(QStringLiteral("FirstVisibleLine")).toLongLong();
        if (!d.file.isEmpty())
            session.documents << d;
    }
    s.endArray();
    session.active = s.value(QStringLiteral("LastSession/Active"), -1).toInt();
    if (session.active >= session.documents.size())
        session.active = -1;
    session.windowGeometry = s.value(QStringLiteral("LastSession/WindowGeometry")).toByteArray();
    session.documentsMaximised = s.value(QStringLiteral("LastSession/DocumentsMaximised")).toBool();
    return session;
}

void LastSession::save() const
{
    QSettings s = store();
    s.remove(QStringLiteral("LastSession/Documents"));
    const int n = int(qMin<qsizetype>(documents.size(), DocumentLimit));
    s.beginWriteArray(QStringLiteral("LastSession/Documents"), n);
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        s.setValue(QStringLiteral("File"), FileNameBytes(documents.at(i).file));
        s.setValue(QStringLiteral("Caret"), documents.at(i).caret);
        s.setValue(QStringLiteral("FirstVisibleLine"), documents.at(i).firstVisibleLine);
    }
    s.endArray();
    s.setValue(QStringLiteral("LastSession/Active"), active);
    s.setValue(QStringLiteral("LastSession/WindowGeometry"), windowGeometry);
    s.setValue(QStringLiteral("LastSession/DocumentsMaximised"), documentsMaximised);
}

bool LastSession::reopenAtStart() { return store().value(QStringLiteral("LastSession/ReopenAtStart"), true).toBool(); }

void LastSession::setReopenAtStart(bool on) { store().setValue(QStringLiteral("LastSession/ReopenAtStart"), on); }
