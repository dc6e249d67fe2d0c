/** @file PreviewLibrary.cpp
 *  The preview library's entry: makes preview windows for the program that loaded it. */
#include "PreviewHost.h"
#include "UserPrompt.h"
#include "ZorForm.h"

#include <QObject>

class PreviewLibrary : public QObject, public PreviewHost
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PreviewHost_iid)
    Q_INTERFACES(PreviewHost)

public:
    QDialog *createPreview(PreviewSelection *selection, const PreviewWalkHost &walk, UserPrompt *prompt,
                           QWidget *parent, const QString &folder) override
    {
        // The library has its own copy of the prompt's switch: the program's prompt answers here
        // while the window lives.
        UserPrompt::install(prompt);
        // The window registers the page's scheme before the engine's first profile or view exists.
        auto *form = new ZorForm(selection, parent, folder);
        form->SetWalkHost(walk);
        QObject::connect(form, &QObject::destroyed, [] { UserPrompt::install(nullptr); });
        return form;
    }
};

#include "PreviewLibrary.moc"
