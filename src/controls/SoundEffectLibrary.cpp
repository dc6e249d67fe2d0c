/** @file SoundEffectLibrary.cpp
 *  The sound library: button sounds played through Qt Multimedia. Built as a library of its own
 *  and loaded on first use, so the program starts without the multimedia libraries. */
#include "ButtonSound.h"

#include <QObject>
#include <QSoundEffect>
#include <QUrl>

namespace {

class SoundEffect : public QObject, public ButtonSound
{
    Q_OBJECT

public:
    explicit SoundEffect(QObject *parent) : QObject(parent), m_effect(this) {}

    void play(const QUrl &source) override
    {
        if (m_effect.source() != source)
            m_effect.setSource(source);
        m_effect.play();
    }

private:
    QSoundEffect m_effect;
};

} // namespace

class SoundEffectLibrary : public QObject, public ButtonSoundLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ButtonSoundLibrary_iid)
    Q_INTERFACES(ButtonSoundLibrary)

public:
    ButtonSound *createSound(QObject *parent) override { return new SoundEffect(parent); }
};

#include "SoundEffectLibrary.moc"
