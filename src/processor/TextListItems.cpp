/*
 * Builds the items behind a text list and settles which item a value means. read picks one source,
 * a file's lines, the widget's own texts or a folder, and passes it to fromTexts or fromFolder.
 * Both fill shown and sent in step, so one index serves both lists. find looks a value up, choose
 * falls back to the first item, and chosenText returns what that item sends.
 */
#include "TextListItems.h"

#include "EngineProcessor.h"
#include "FileUtilities.h"
#include "WidgetData.h"
#include "WidgetFiles.h"

namespace
{
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;
} // namespace

bool TextListItems::isTextList (const juce::ValueTree& widget)
{
    const auto type = W::getStringProp (widget, ids::type);
    const auto fileType = W::getStringProp (widget, ids::filetype);

    // "snaps" rules a widget out anywhere in its file type, "preset" only as the whole of it.
    return (type == types::combobox || type == types::listbox) && W::getStringProp (widget, ids::channeltype) == "string"
           && ! fileType.contains ("snaps") && fileType != "preset" && W::getStringProp (widget, ids::mode) != "resize";
}

TextListItems TextListItems::read (const juce::ValueTree& widget, EngineProcessor& processor)
{
    const auto fileType = W::getStringProp (widget, ids::filetype);

    // A file takes precedence over the other sources; if no text can be read from it, the list is
    // empty.
    if (const auto itemFile = W::getStringProp (widget, ids::file); itemFile.isNotEmpty())
    {
        juce::StringArray lines;

        if (const auto text = WidgetFiles::readText (itemFile, widget, processor))
            lines.addLines (*text);

        return fromTexts (lines);
    }

    if (fileType.isEmpty())
    {
        juce::StringArray texts;

        if (const auto* elements = W::getProperty (widget, ids::text).getArray())
            for (const auto& element : *elements)
                texts.add (element.toString());

        return fromTexts (texts);
    }

    // The processor's listings: many widgets of one folder read it once.
    const auto folder = WidgetFiles::resolveFolder (W::getStringProp (widget, ids::currentdir), widget, processor);
    return fromFolder (processor.getFolderListings().list (folder, fileType, true).entries,
                       W::getStringProp (widget, ids::type) != types::combobox);
}

TextListItems TextListItems::fromTexts (const juce::StringArray& texts)
{
    TextListItems items;

    for (const auto& text : texts)
    {
        // The marker counts anywhere in the text, not only at its start.
        if (text.isEmpty() || text.contains ("subM:"))
            continue;

        items.shown.add (text);
        items.sent.add (text);
    }

    return items;
}

TextListItems TextListItems::fromFolder (const juce::Array<juce::File>& entries, bool sendsFullPaths)
{
    TextListItems items;
    items.files = entries;

    for (const auto& entry : entries)
    {
        items.shown.add (entry.getFileNameWithoutExtension());
        items.sent.add (sendsFullPaths ? entry.getFullPathName() : entry.getFileName());
    }

    return items;
}

int TextListItems::find (const juce::String& value) const
{
    const auto text = value.removeCharacters ("\"");

    if (text.isEmpty())
        return -1;

    // Sent texts come before shown ones, so a value equal to one item's sent text and another's
    // title picks the former.
    if (const auto index = sent.indexOf (text); index >= 0)
        return index;

    if (const auto index = shown.indexOf (text); index >= 0)
        return index;

    // Backslashes count as separators too: "a\kick.wav" is looked up as "kick.wav", then by the
    // title "kick".
    const auto name = text.replaceCharacter ('\\', '/').fromLastOccurrenceOf ("/", false, false);

    for (int i = 0; i < files.size(); ++i)
        if (files.getReference (i).getFileName() == name)
            return i;

    const auto title = name.containsChar ('.') ? name.upToLastOccurrenceOf (".", false, false) : name;
    // Plain texts have no files and are not matched by title.
    return files.isEmpty() ? -1 : shown.indexOf (title);
}

int TextListItems::choose (const juce::String& value) const
{
    const auto index = find (value);
    return index >= 0 ? index : (sent.isEmpty() ? -1 : 0);
}

juce::String TextListItems::chosenText (const juce::String& value) const
{
    const auto index = choose (value);
    return index >= 0 ? sent[index] : value;
}
