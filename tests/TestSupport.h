#pragma once

// Small helpers shared by the test files: a capture of the framework's log
// and a scratch folder.

#include <juce_core/juce_core.h>

namespace TestSupport
{
// Collects the lines written to the framework's logger while it exists, and
// puts the previous logger back afterwards. Lines may come from any thread;
// read them once the threads that log are done.
struct LogCapture : juce::Logger
{
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override
    {
        const juce::ScopedLock lock (linesLock);
        lines.add (message);
    }

    juce::String text() const
    {
        const juce::ScopedLock lock (linesLock);
        return lines.joinIntoString ("\n");
    }

    juce::Logger* previous;
    juce::StringArray lines;
    juce::CriticalSection linesLock;
};

// A uniquely named scratch folder, removed with everything in it.
struct ScratchFolder
{
    explicit ScratchFolder (const juce::String& name = "vorrist test")
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (name + " " + juce::Uuid().toString()))
    {
        folder.createDirectory();
    }

    ~ScratchFolder() { folder.deleteRecursively(); }

    // Writes a file below the folder, creating its sub-folders.
    juce::File write (const juce::String& relativePath, const juce::String& text) const
    {
        const auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    const juce::File folder;
};
} // namespace TestSupport
