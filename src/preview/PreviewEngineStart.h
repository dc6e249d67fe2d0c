/** @file PreviewEngineStart.h
 *  What the preview's web engine needs settled around the creation of the application object,
 *  although its library loads only when the preview is first opened: shared GL contexts asked
 *  for, and drawing in software without a GL context. Shared by the program and the preview's
 *  benchmarks, so all start the engine the same way. */
#pragma once

class PreviewEngineStart
{
public:
    /// Runs before the application object exists.
    PreviewEngineStart();
    /// Runs once the application object exists.
    void applicationCreated();

private:
    bool m_glOffHere = false;
};
