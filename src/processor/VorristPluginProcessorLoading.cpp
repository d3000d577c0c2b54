#include "VorristPluginProcessor.h"

#include "BoundedFile.h"
#include "FileUtilities.h"
#include "WidgetData.h"
#include "WidgetFiles.h"

#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;

const juce::Identifier precedingCharacters { "precedingCharacters" };
const juce::Identifier csdFileProperty { ids::csdfile };
const juce::String endTag { "</Vorrist>" };
const juce::String resizeComboChannel { "PluginResizerCombBox" };
const juce::Identifier pendingType { "WidgetFromLine" };

int getTruncatedInt (const juce::ValueTree& tree, const juce::Identifier& name)
{
    return FileUtilities::truncateToInt (static_cast<double> (W::getProperty (tree, name)));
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

    const auto comment = FileUtilities::indexOfUnquoted (text, ';');
    return comment < 0 ? text : text.substring (0, comment);
}

bool opensBlock (const juce::String& code) { return FileUtilities::indexOfUnquoted (code, '{') >= 0; }
bool closesBlock (const juce::String& code) { return FileUtilities::indexOfUnquoted (code, '}') >= 0; }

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
    auto p = text.getCharPointer();
    start = 0;

    for (; *p == ' ' || *p == '\t'; ++p)
        ++start;

    auto end = p;

    while (! end.isEmpty() && *end != ' ' && *end != '\t')
        ++end;

    return juce::String (p, end);
}

// Lists that are read only and may be long: every widget of a document
// shares its macro lists, every widget of a widget array the array's
// channel lists.
bool isSharedList (const juce::Identifier& name)
{
    return name == ids::macronames || name == ids::macrostrings || name == ids::widgetarray || name == ids::identchannelarray;
}

// Copies every property; arrays are copied, not shared, except the shared lists.
void copyProperties (const juce::ValueTree& source, juce::ValueTree& target)
{
    for (int i = 0; i < source.getNumProperties(); ++i)
    {
        const auto name = source.getPropertyName (i);

        if (isSharedList (name))
            target.setProperty (name, source.getProperty (name), nullptr);
        else
            W::setProperty (target, name, source.getProperty (name));
    }
}

// A widget whose tree type is known only once its line is read. Its
// properties wait in a tree of a common type: every type is a name in the
// process's identifier pool, and the pool takes new names fastest in order.
struct PendingWidget
{
    juce::String type;
    juce::ValueTree properties;
};

juce::Array<juce::ValueTree> makeWidgets (const std::vector<PendingWidget>& pending)
{
    juce::StringArray types;
    types.ensureStorageAllocated (static_cast<int> (pending.size()));

    for (const auto& widget : pending)
        types.add (widget.type);

    types.sort (false);

    std::vector<juce::Identifier> pooled;
    pooled.reserve (static_cast<size_t> (types.size()));

    for (const auto& type : types)
        if (pooled.empty() || pooled.back().toString() != type)
            pooled.emplace_back (type);

    juce::Array<juce::ValueTree> widgets;
    widgets.ensureStorageAllocated (static_cast<int> (pending.size()));

    for (const auto& widget : pending)
    {
        juce::ValueTree tree { juce::Identifier (widget.type) };
        tree.copyPropertiesFrom (widget.properties, nullptr);
        widgets.add (tree);
    }

    return widgets;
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

    // The folders the widgets list are read again, once, for this load.
    getFolderListings().startGeneration();

    try
    {
        // Taken before the text is read: a change made during the load is
        // seen by the next check.
        const auto modified = document.getLastModificationTime();

        juce::String reason;
        const auto text = BoundedFile::readText (document, BoundedFile::textCap, reason);

        if (! text.has_value())
        {
            logMessage ("Could not load the document: " + reason);
            return;
        }

        juce::StringArray lines;
        lines.addLines (*text);

        // The last form line gives the screen-size macros.
        for (const auto& line : lines)
        {
            if (line.contains (endTag))
                break;

            if (const auto tree = FileUtilities::readFormLine (line); tree.isValid())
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
        bool importsPlants = false;

        // What the widget-line parser and the plant merger warn of belongs in
        // this document's log, which parseCsdFile opens: each warning once,
        // and no more than maxLineWarnings of them.
        juce::StringArray lineWarnings;
        std::unordered_set<std::string> seenWarnings;
        int furtherWarnings = 0;

        {
            const W::ScopedLogSink sink ([&] (const juce::String& message)
                                         {
                                             if (lineWarnings.size() == maxLineWarnings)
                                                 ++furtherWarnings;
                                             else if (seenWarnings.insert (message.toStdString()).second)
                                                 lineWarnings.add (message);
                                         });
            importsPlants = addImportFiles (lines);
            parseCsdFile (lines);
        }

        for (const auto& warning : lineWarnings)
            logMessage (warning);

        if (furtherWarnings > 0)
            logMessage (juce::String (furtherWarnings) + " further warnings about widget lines are not shown");

        if (importsPlants)
        {
            // The merged text and the lines are let go before the engine
            // reads the copy: a large document is not held three times over.
            juce::File mergedFile;

            {
                const auto merged = FileUtilities::decodeCodeEscapes (lines.joinIntoString ("\n"));

                // Written with "\r\n" line ends, and read back as any document is.
                const auto mergedSize = static_cast<juce::int64> (merged.getNumBytesAsUTF8()) + lines.size();
                lines.clear();
                juce::String error;

                if (mergedSize > BoundedFile::textCap)
                    logMessage ("The document with its imports is larger than " + BoundedFile::describeSize (BoundedFile::textCap)
                                + "; it is not compiled");
                else if (mergedFile = temporaryDocument.write (document, merged, error); mergedFile == juce::File())
                    logMessage ("Could not write the merged copy of " + document.getFullPathName() + ": " + error);
            }

            if (mergedFile != juce::File())
                compiled = compileAndInitialiseCsound (mergedFile, documentFolder, hostSampleRate, widgetTree);
        }
        else
        {
            lines.clear();
            compiled = compileAndInitialiseCsound (document, documentFolder, hostSampleRate, widgetTree);
        }

        // Silent until a later load compiles (the compile resumes processing).
        // The new engine was initialised before it replaced the running one.
        if (! compiled)
            suspendUntilCompiled (true);

        if (firstLoad)
            createVorristParameters();

        csdLastModified = modified.toMilliseconds();
    }
    catch (const std::exception& e)
    {
        suspendUntilCompiled (true);
        logMessage ("Could not load " + document.getFullPathName() + ": " + juce::String::fromUTF8 (e.what()));
    }
    catch (...)
    {
        suspendUntilCompiled (true);
        logMessage ("Could not load " + document.getFullPathName());
    }
}

//==============================================================================
namespace
{
// A preset box shows the current preset, else the one its value names,
// else its first preset.
void showFirstPreset (juce::ValueTree widget, const juce::File& document, const juce::String& currentName)
{
    const auto file = FileUtilities::locatePresetFile (W::getStringProp (widget, ids::filetype), document,
                                                          FileUtilities::PresetFileUser::comboBox);
    juce::String problem;
    auto names = VorristPluginProcessor::readPresetNames (file, problem);

    if (! names.has_value() || names->isEmpty())
        return;

    if (names->contains (currentName))
    {
        widget.setProperty (ids::value, currentName, nullptr);
        return;
    }

    if (names->contains (W::getStringProp (widget, ids::value)))
        return;

    if (W::getNumProp (widget, ids::sort) == 1.0f)
        names->sort (true);

    widget.setProperty (ids::value, (*names)[0], nullptr);
}
} // namespace

void VorristPluginProcessor::parseCsdFile (const juce::StringArray& lines)
{
    const auto documentFolder = currentCsdFile.getParentDirectory();

    // Pass 1: automatic update and typeface from every form line; the last
    // one wins. A font file named again is not read again.
    std::map<juce::String, juce::Typeface::Ptr> fonts;

    for (const auto& line : lines)
    {
        const auto tree = FileUtilities::readFormLine (line);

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
                const auto path = fontFile.getFullPathName();

                if (fonts.count (path) == 0)
                    fonts[path] = FileUtilities::getFontFromFile (fontFile);

                if (auto loaded = fonts[path])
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
    std::vector<PendingWidget> pending;
    juce::StringArray parents;
    FormSettings form;
    int arrayElementsLeft = maxWidgetArrayElements;

    // What the plants of each name add before their instances.
    std::unordered_map<std::string, int> plantLineCounts;

    for (const auto& plant : importedPlants)
        plantLineCounts[plant.plantName.toStdString()] += plant.widgetLines.size() + 1;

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

        juce::ValueTree working (pendingType);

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
        auto& widget = working;

        if (closesBlock (codeAsRead) && ! parents.isEmpty())
            parents.remove (parents.size() - 1);

        if (! parents.isEmpty() && parents[parents.size() - 1].isNotEmpty())
            widget.setProperty (ids::parentcomponent, parents[parents.size() - 1], nullptr);

        widget.setProperty (ids::linenumber, static_cast<double> (first - lineNumberOffset), nullptr);
        widget.setProperty (csdFileProperty, documentPath, nullptr);
        widget.setProperty (ids::macronames, macroNames, nullptr);
        widget.setProperty (ids::macrostrings, macroStrings, nullptr);

        const auto type = W::getStringProp (widget, ids::type);

        if (const auto plantLines = plantLineCounts.find (type.toStdString()); plantLines != plantLineCounts.end())
            lineNumberOffset += plantLines->second;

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
            pending.push_back ({ channel.isNotEmpty() ? channel : "WidgetFromLine_" + juce::String (first), widget });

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
            auto count = juce::jmin (arrayChannels.size(), identChannels.size());

            if (count > arrayElementsLeft)
            {
                logMessage ("The widget arrays of the document ask for more than " + juce::String (maxWidgetArrayElements)
                            + " widgets in all; the array of \"" + name + "\" gets " + juce::String (arrayElementsLeft));
                count = arrayElementsLeft;
            }

            arrayElementsLeft -= count;

            for (int k = 0; k < count; ++k)
            {
                const auto identChannel = identChannels[k].toString();

                if (identChannel.isEmpty())
                    continue;

                juce::ValueTree element { pendingType };
                copyProperties (widget, element);
                element.setProperty (ids::name, name + juce::String (k + 9999), nullptr);
                element.setProperty (ids::channel, arrayChannels[k].toString(), nullptr);
                element.setProperty (ids::identchannel, identChannel, nullptr);
                pending.push_back ({ identChannel, element });
            }
        }
    }

    // The new tree is built and the host parameters matched to it while no
    // other thread can reach it; the lock is held only to put it in place.
    juce::ValueTree newTree (widgetTree.getType());

    for (const auto& widget : makeWidgets (pending))
        newTree.appendChild (widget, nullptr);

    pending.clear();

    // A text editor starts with its file's text, and a preset box with the
    // preset it shows: what the orchestra reads from the load on.
    juce::String currentName;

    {
        const juce::ScopedLock lock (getCallbackLock());
        currentName = currentPresetName;
    }

    for (auto widget : newTree)
    {
        const auto type = W::getStringProp (widget, ids::type);

        if (type == types::texteditor)
        {
            if (const auto text = WidgetFiles::readText (W::getStringProp (widget, ids::file), widget, *this))
                widget.setProperty (ids::text, *text, nullptr);
        }
        else if (type == types::combobox && W::getStringProp (widget, ids::filetype).contains ("snaps"))
        {
            showFirstPreset (widget, currentCsdFile, currentName);
        }
    }

    auto binding = bindParameters (newTree);

    // The log file is opened before the lock is taken.
    std::unique_ptr<juce::FileLogger> newLogger;

    if (form.wantsLog)
    {
        const auto logFile = currentCsdFile.getSiblingFile (currentCsdFile.getFileNameWithoutExtension() + "_Log.txt");
        newLogger = std::make_unique<juce::FileLogger> (logFile, "Vorrist Log..");
    }

    // Host parameter writes from here on land in the new tree.
    applyParameterBinding (binding);

    {
        const juce::ScopedLock lock (getCallbackLock());

        // The old tree goes after the lock is released, with `newTree`.
        std::swap (widgetTree, newTree);

        if (form.seen)
        {
            guiUpdateMode = form.guiMode;
            guiRefreshRate = form.refreshRate;
            preCycleCount = form.preCycles;
        }
    }

    newTree = {};
    binding.trees.clear();
    reportBoundValues (binding);

    for (const auto& parameterId : binding.orphans)
        logMessage ("The reloaded document has no widget for the host parameter \"" + parameterId + "\"");

    if (newLogger != nullptr)
        setFileLogger (std::move (newLogger));
}
