// The widget section: every widget line read into a tree of its own, with
// its parent, line number and document, and the form settings.

#include "DocumentLoader.h"

#include "FileUtilities.h"
#include "WidgetData.h"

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
DocumentLoader::WidgetSection DocumentLoader::parseCsdFile (const juce::StringArray& lines)
{
    const auto documentFolder = document.getParentDirectory();
    WidgetSection section;
    auto& form = section.form;

    // Pass 1: automatic update and typeface from every form line; the last
    // one wins. A font file named again is not read again.
    std::map<juce::String, juce::Typeface::Ptr> fonts;

    for (const auto& line : lines)
    {
        const auto tree = readFormLine (line);

        if (! tree.isValid())
            continue;

        if (line.contains ("autoUpdate()") || line.contains ("autoupdate()"))
            form.autoUpdate = true;

        form.formLineMet = true;
        form.typeface = nullptr;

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
                    form.typeface = loaded;
                    form.typefaceFile = fontFile.getFullPathName();
                }
            }
        }
    }

    // Pass 2: the widgets.
    lineNumberOffset = 0;
    getMacros (lines);

    const auto documentPath = document.getFullPathName();
    std::vector<PendingWidget> pending;
    juce::StringArray parents;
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

    for (const auto& widget : makeWidgets (pending))
        section.widgets.appendChild (widget, nullptr);

    return section;
}
