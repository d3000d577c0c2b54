#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Opens a web address or a file beside the document with the desktop's
// default application. Nothing goes through a shell: the opener ("xdg-open")
// gets the address or a file:// URI as one argument, is started detached and
// is not waited for. Only plain http:// and https:// addresses, regular,
// non-executable files inside the document's folder and existing folders
// are opened.
class VorristLauncher
{
public:
    // Starts a program with its arguments (without the program's own name),
    // returns whether it was started.
    using Start = std::function<bool (const juce::String& program, const juce::StringArray& arguments)>;

    VorristLauncher() = default;
    explicit VorristLauncher (Start startFunction) : start (std::move (startFunction)) {}

    void setStartFunction (Start startFunction) { start = std::move (startFunction); }

    // Opens the address when isSafeWebAddress accepts it.
    bool openWebAddress (const juce::String& address) const;

    // Opens the file that findLocalFile gives, as a file:// URI.
    bool openLocalFile (const juce::String& fileName, const juce::File& documentFolder) const;

    // Shows an existing folder in the desktop's file browser: the folder's
    // absolute path (links resolved) as the one argument of the opener.
    // False, starting nothing, for anything but an existing folder.
    bool revealFolder (const juce::File& folder) const;

    // "http://" or "https://" (as written) at the start, a host of letters,
    // digits, '-', '.', ':', '[' and ']', and only the characters an address
    // may carry unescaped, less quotes, '$' and the backtick.
    static bool isSafeWebAddress (const juce::String& address);

    // The regular, non-executable file the name gives inside the folder
    // (links followed; the real file must still lie inside the folder's real
    // path), or a null File. Names with a ".." part are refused.
    static juce::File findLocalFile (const juce::String& fileName, const juce::File& documentFolder);

    // "file://" and the path with every byte other than letters, digits,
    // "-._~/" percent-escaped.
    static juce::String toFileUri (const juce::File& file);

    // fork and exec, no shell: the program is started in a grandchild so
    // that nothing is left to wait for. It gets /dev/null as its input and
    // output and the host's standard error, and none of the host's other
    // open descriptors.
    static bool startDetached (const juce::String& program, const juce::StringArray& arguments);

private:
    Start start { startDetached };
};
