#include "VorristPluginProcessor.h"

#include "VorristUtilities.h"
#include "VorristWidgetData.h"

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = VorristWidgetData;

const juce::Identifier precedingCharacters { "precedingCharacters" };
const juce::Identifier csdFileProperty { ids::csdfile };
const juce::String endTag { "</Vorrist>" };
const juce::String resizeComboChannel { "PluginResizerCombBox" };

int getTruncatedInt (const juce::ValueTree& tree, const juce::Identifier& name)
{
    return VorristUtilities::truncateToInt (static_cast<double> (W::getProperty (tree, name)));
}

bool isEndTag (const juce::String& line)
{
    return line.trim().equalsIgnoreCase (endTag);
}

// The line without its comment. A ";" outside double quotes starts a comment,
// except on lines holding "svgElement" or "populate", where it is content.
juce::String withoutComment (const juce::String& text)
{
    if (text.contains ("svgElement") || text.contains ("populate"))
        return text;

    const auto comment = VorristUtilities::indexOfUnquoted (text, ';');
    return comment < 0 ? text : text.substring (0, comment);
}

bool opensBlock (const juce::String& code) { return VorristUtilities::indexOfUnquoted (code, '{') >= 0; }
bool closesBlock (const juce::String& code) { return VorristUtilities::indexOfUnquoted (code, '}') >= 0; }

bool beginsWithBrace (const juce::String& text)
{
    return text.removeCharacters (" \t").startsWithChar ('{');
}

// A line continues on the next one when it ends in a blank and a backslash.
bool continues (const juce::String& text)
{
    return text.trimEnd().endsWith (" \\");
}

// The first blank-separated word of the text and where it starts.
juce::String getFirstWord (const juce::String& text, int& start)
{
    start = 0;

    while (start < text.length() && (text[start] == ' ' || text[start] == '\t'))
        ++start;

    auto end = start;

    while (end < text.length() && text[end] != ' ' && text[end] != '\t')
        ++end;

    return text.substring (start, end);
}

// Copies every property; arrays are copied, not shared.
void copyProperties (const juce::ValueTree& source, juce::ValueTree& target)
{
    for (int i = 0; i < source.getNumProperties(); ++i)
    {
        const auto name = source.getPropertyName (i);
        W::setProperty (target, name, source.getProperty (name));
    }
}

// The form settings that the processor keeps, read while the widgets are built
// and applied with them.
struct FormSettings
{
    bool seen = false;
    int guiMode = 1;
    int refreshRate = 128;
    int preCycles = 0;
    bool wantsLog = false;
};

int getGuiMode (const juce::String& word)
{
    if (word == ids::polling.toString())
        return 1;

    if (word == "queue")
        return 0;

    return 2;
}
} // namespace

//==============================================================================
void VorristPluginProcessor::createCsound (const juce::File& document, bool firstLoad)
{
    if (document.getFullPathName().isEmpty() || ! document.existsAsFile())
        return;

    try
    {
        // Taken before the text is read: a change made during the load is
        // seen by the next check.
        const auto modified = document.getLastModificationTime();

        juce::StringArray lines;
        lines.addLines (document.loadFileAsString());

        // The last form line gives the screen-size macros.
        for (const auto& line : lines)
        {
            if (line.contains (endTag))
                break;

            if (const auto tree = VorristUtilities::readFormLine (line); tree.isValid())
            {
                screenHeight = getTruncatedInt (tree, ids::height);
                screenWidth = getTruncatedInt (tree, ids::width);
            }
        }

        // What one load builds must not pile up over reloads. The document
        // stays the one that is watched and read: a merged copy is only what
        // Csound compiles.
        importedPlants.clear();
        lineNumberOffset = 0;
        currentCsdFile = document;

        const auto documentFolder = document.getParentDirectory();
        bool compiled = false;

        if (addImportFiles (lines))
        {
            parseCsdFile (lines);

            const auto merged = lines.joinIntoString ("\n")
                                    .replace ("$lt;", "<")
                                    .replace ("&amp;", "&")
                                    .replace ("$quote;", "\"")
                                    .replace ("$gt;", ">");

            juce::String error;
            const auto mergedFile = temporaryDocument.write (document, merged, error);

            if (mergedFile == juce::File())
                logMessage ("Could not write the merged copy of " + document.getFullPathName() + ": " + error);
            else
                compiled = compileAndInitialiseCsound (mergedFile, documentFolder, hostSampleRate, widgetTree);
        }
        else
        {
            parseCsdFile (lines);
            compiled = compileAndInitialiseCsound (document, documentFolder, hostSampleRate, widgetTree);
        }

        // Silent until a later load compiles (the compile resumes processing).
        // The new engine was initialised before it replaced the running one.
        if (! compiled)
            suspendProcessing (true);

        if (firstLoad)
            createVorristParameters();

        csdLastModified = modified.toMilliseconds();
    }
    catch (const std::exception& e)
    {
        suspendProcessing (true);
        logMessage ("Could not load " + document.getFullPathName() + ": " + juce::String::fromUTF8 (e.what()));
    }
    catch (...)
    {
        suspendProcessing (true);
        logMessage ("Could not load " + document.getFullPathName());
    }
}

//==============================================================================
void VorristPluginProcessor::parseCsdFile (const juce::StringArray& lines)
{
    const auto documentFolder = currentCsdFile.getParentDirectory();

    // Pass 1: automatic update and typeface from every form line; the last
    // one wins.
    for (const auto& line : lines)
    {
        const auto tree = VorristUtilities::readFormLine (line);

        if (! tree.isValid())
            continue;

        if (line.contains ("autoUpdate()") || line.contains ("autoupdate()"))
            autoUpdateEnabled = true;

        customFont = juce::Font (999.0f);

        if (const auto typeface = W::getStringProp (tree, ids::typeface); typeface.isNotEmpty())
        {
            const auto fontFile = documentFolder.getChildFile (typeface);

            if (fontFile.existsAsFile())
            {
                if (auto loaded = VorristUtilities::getFontFromFile (fontFile))
                {
                    customFont = juce::Font (loaded);
                    customFontFile = fontFile.getFullPathName();
                }
            }
        }
    }

    // Pass 2: the widgets. They are built apart and swapped into widgetTree
    // under the callback lock, which the orchestra's opcodes run under.
    lineNumberOffset = 0;
    getMacros (lines);

    const auto documentPath = currentCsdFile.getFullPathName();
    juce::Array<juce::ValueTree> widgets;
    juce::StringArray parents;
    FormSettings form;

    for (int i = 0; i < lines.size(); ++i)
    {
        if (lines[i].trimStart().startsWithChar (';'))
            continue;

        if (isEndTag (lines[i]))
            break;

        // The line as read, with its continuation lines joined by a blank.
        const auto first = i;
        auto asRead = lines[i].replaceCharacter ('\t', ' ');

        while (continues (asRead))
        {
            asRead = asRead.trimEnd().dropLastCharacters (1);

            if (i + 1 >= lines.size() || isEndTag (lines[i + 1]))
                break;

            asRead << lines[++i].replaceCharacter ('\t', ' ');
        }

        const auto codeAsRead = withoutComment (asRead);

        auto text = asRead;
        expandMacroText (text);
        text = withoutComment (text);

        juce::ValueTree working ("WidgetFromLine_" + juce::String (first));

        if (opensBlock (text))
            working.setProperty (ids::containsOpeningCurlyBracket, 1, nullptr);

        if (closesBlock (text))
            working.setProperty (ids::containsClosingCurlyBracket, 1, nullptr);

        int wordStart = 0;
        const auto typeWord = getFirstWord (text, wordStart);

        // A snapshot combo box holds preset names.
        if (typeWord == types::combobox && text.contains ("populate") && text.contains ("snaps"))
            text = text.replaceSection (wordStart + typeWord.length(), 0, " channelType(\"string\") automatable(0)");

        W::setWidgetState (working, text.trimCharactersAtStart (" \t"), first);

        const auto channel = W::getStringProp (working, ids::channel);
        juce::ValueTree widget (channel.isNotEmpty() ? juce::Identifier (channel) : working.getType());
        copyProperties (working, widget);

        if (closesBlock (codeAsRead) && ! parents.isEmpty())
            parents.remove (parents.size() - 1);

        if (! parents.isEmpty() && parents[parents.size() - 1].isNotEmpty())
            widget.setProperty (ids::parentcomponent, parents[parents.size() - 1], nullptr);

        widget.setProperty (ids::linenumber, static_cast<double> (first - lineNumberOffset), nullptr);
        widget.setProperty (csdFileProperty, documentPath, nullptr);
        W::setProperty (widget, ids::macronames, macroNames);
        W::setProperty (widget, ids::macrostrings, macroStrings);

        const auto type = W::getStringProp (widget, ids::type);

        for (const auto& plant : importedPlants)
            if (plant.plantName == type)
                lineNumberOffset += plant.widgetLines.size() + 1;

        if (type == types::form)
        {
            form.seen = true;
            form.guiMode = getGuiMode (W::getStringProp (widget, ids::guimode));
            form.refreshRate = getTruncatedInt (widget, ids::guirefresh);
            form.preCycles = getTruncatedInt (widget, ids::precycles);

            if (const auto logger = W::getProperty (widget, ids::logger); ! logger.isVoid())
                form.wantsLog = form.wantsLog || static_cast<double> (logger) == 1.0;
        }

        widget.setProperty (precedingCharacters, wordStart > 0 ? text.substring (0, wordStart) : juce::String(), nullptr);

        if (type == types::combobox && W::getStringProp (widget, ids::mode) == "resize")
        {
            widget.setProperty (ids::channel, resizeComboChannel, nullptr);
            widget.setProperty (ids::automatable, 0, nullptr);
        }

        const auto name = W::getStringProp (widget, ids::name);
        const auto added = name.isNotEmpty();

        if (added)
            widgets.add (widget);

        if ((opensBlock (codeAsRead) || beginsWithBrace (lines[i + 1])) && ! beginsWithBrace (asRead))
        {
            // A nameless line still opens a block, so that its "}" closes it.
            parents.add (added ? name : juce::String());

            if (added)
                widget.setProperty (ids::isparent, 1, nullptr);
        }

        const auto arrayChannels = W::getProperty (widget, ids::widgetarray);
        const auto identChannels = W::getProperty (widget, ids::identchannelarray);

        if (arrayChannels.isArray() && identChannels.isArray())
        {
            const auto count = juce::jmin (arrayChannels.size(), identChannels.size());

            for (int k = 0; k < count; ++k)
            {
                const auto identChannel = identChannels[k].toString();

                if (identChannel.isEmpty())
                    continue;

                juce::ValueTree element { juce::Identifier (identChannel) };
                copyProperties (widget, element);
                element.setProperty (ids::name, name + juce::String (k + 9999), nullptr);
                element.setProperty (ids::channel, arrayChannels[k].toString(), nullptr);
                element.setProperty (ids::identchannel, identChannel, nullptr);
                widgets.add (element);
            }
        }
    }

    // The log file is opened before the lock is taken.
    std::unique_ptr<juce::FileLogger> newLogger;

    if (form.wantsLog)
    {
        const auto logFile = currentCsdFile.getSiblingFile (currentCsdFile.getFileNameWithoutExtension() + "_Log.txt");
        newLogger = std::make_unique<juce::FileLogger> (logFile, "Vorrist Log..");
    }

    {
        const juce::ScopedLock lock (getCallbackLock());

        for (auto k = widgetTree.getNumChildren(); --k >= 0;)
            widgetTree.removeChild (k, nullptr);

        for (auto& widget : widgets)
            widgetTree.appendChild (widget, nullptr);

        if (form.seen)
        {
            guiUpdateMode = form.guiMode;
            guiRefreshRate = form.refreshRate;
            preCycleCount = form.preCycles;
        }
    }

    if (newLogger != nullptr)
        setFileLogger (std::move (newLogger));
}
