/** @file ButtonSound.h
 *  The picture button's sounds. Playing them takes the multimedia libraries, which most sessions
 *  never need, so the player lives in a library of its own that loads when a button first plays. */
#pragma once

#include <QtPlugin>

class QObject;
class QUrl;

/// One sound a button plays again and again.
class ButtonSound
{
public:
    virtual ~ButtonSound() = default;
    /// Plays source, from its start.
    virtual void play(const QUrl &source) = 0;
};

/// What the sound library offers.
class ButtonSoundLibrary
{
public:
    virtual ~ButtonSoundLibrary() = default;
    /// A new sound, deleted with parent.
    virtual ButtonSound *createSound(QObject *parent) = 0;
};

#define ButtonSoundLibrary_iid "org.zoreditor.ButtonSoundLibrary/1"
Q_DECLARE_INTERFACE(ButtonSoundLibrary, ButtonSoundLibrary_iid)

/// The sound library, loaded on the first call; nullptr when it is not there (buttons stay silent).
ButtonSoundLibrary *LoadButtonSoundLibrary();
