#pragma once

// Small helpers shared by the test files: a capture of the framework's log,
// a scratch folder and the X error handler of a host.

#include <juce_core/juce_core.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace juce
{
// The framework's own step of its message loop on Linux; the build allows
// no modal loops, so the tests dispatch posted messages with it.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace TestSupport
{
// Runs the message loop for a while, as a host does between callbacks: a
// window paints through it.
inline void runMessageLoop (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);

    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (5);
}

// The seconds a thread of this process has spent on a processor, and in
// line for one (runnable while other threads ran), as the kernel counts
// them; the calling thread's by default.
struct ThreadSchedule
{
    double running = 0.0;
    double runnable = 0.0;
};

inline ThreadSchedule threadSchedule (pid_t thread = 0)
{
    const auto path = thread == 0 ? std::string ("/proc/thread-self/schedstat")
                                  : "/proc/self/task/" + std::to_string (thread) + "/schedstat";
    unsigned long long running = 0, runnable = 0;

    if (auto* stats = std::fopen (path.c_str(), "r"))
    {
        if (std::fscanf (stats, "%llu %llu", &running, &runnable) != 2)
            running = runnable = 0;

        std::fclose (stats);
    }

    return { static_cast<double> (running) * 1.0e-9, static_cast<double> (runnable) * 1.0e-9 };
}

inline double secondsRunOrRunnable()
{
    const auto schedule = threadSchedule();
    return schedule.running + schedule.runnable;
}

// Times what the calling thread does from its making on: the seconds on the
// wall, and the seconds of them it waited (for a lock, an event, a timer, a
// file, a child process) rather than ran or stood in line for a processor.
// A busy machine stretches the first, seldom the second.
class CallTimer
{
public:
    double took() const { return (juce::Time::getMillisecondCounterHiRes() - startMs) * 1.0e-3; }
    double waited() const { return juce::jmax (0.0, took() - (secondsRunOrRunnable() - ranBefore)); }

private:
    double startMs = juce::Time::getMillisecondCounterHiRes();
    double ranBefore = secondsRunOrRunnable();
};

// A sanitizer's build runs many times slower, with an allocator and shadow
// memory of its own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool underSanitizer = true;
#else
constexpr bool underSanitizer = false;
#endif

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
// The file names (with extension) of files, in their order.
inline juce::StringArray fileNames (const juce::Array<juce::File>& files)
{
    juce::StringArray names;

    for (const auto& file : files)
        names.add (file.getFileName());

    return names;
}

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

// Sets an environment variable while it exists, and puts back what it was
// (or unsets it) afterwards.
struct ScopedEnvironment
{
    ScopedEnvironment (const char* variable, const juce::String& value) : name (variable)
    {
        if (const auto* previous = std::getenv (variable))
            saved = juce::String::fromUTF8 (previous);

        set (value);
    }

    ~ScopedEnvironment()
    {
        if (saved.has_value())
            ::setenv (name, saved->toRawUTF8(), 1);
        else
            ::unsetenv (name);
    }

    void set (const juce::String& value) const { ::setenv (name, value.toRawUTF8(), 1); }

    const char* const name;
    std::optional<juce::String> saved;
};

// Makes a folder the process's working folder while it lives, then puts the
// previous one back.
struct ScopedWorkingFolder
{
    explicit ScopedWorkingFolder (const juce::File& folder) { folder.setAsCurrentWorkingDirectory(); }
    ~ScopedWorkingFolder() { previous.setAsCurrentWorkingDirectory(); }

    const juce::File previous { juce::File::getCurrentWorkingDirectory() };
};

// A file of that many bytes that takes no room on disk (a hole); an invalid
// File when it cannot be made.
inline juce::File makeSparseFile (const juce::File& file, juce::int64 size)
{
    file.create();
    return ::truncate (file.getFullPathName().toRawUTF8(), static_cast<off_t> (size)) == 0 ? file : juce::File();
}

// A symbolic link at `link` to target (a path, relative to the link's
// folder unless absolute); an invalid File when it cannot be made.
inline juce::File makeLink (const juce::File& link, const juce::String& target)
{
    return ::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0 ? link : juce::File();
}

// A FIFO at `file`; an invalid File when it cannot be made.
inline juce::File makeFifo (const juce::File& file)
{
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0 ? file : juce::File();
}

// A plug-in's windows rely on the host's X error handler: without a window
// manager some window properties name atoms that do not exist, and Xlib's
// own handler ends the process. The test binary is the host: this installs
// a handler that ignores X errors.
inline void ignoreXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    if (auto* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY))
        if (auto* setHandler = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
            setHandler ([] (void*, void*) { return 0; });
}
// A window of the host holding a plug-in's editor, on the desktop at (x, y).
struct HostWindow : juce::Component
{
    HostWindow (juce::Component& editor, int x, int y)
    {
        setBounds (x, y, editor.getWidth(), editor.getHeight());
        addAndMakeVisible (editor);
        addToDesktop (0);
        setVisible (true);
    }
};
} // namespace TestSupport
