/*
 * Stores the file, folder, image and text-affix arguments of a widget line as tree properties. The
 * handlers receive an Item and either write its arguments directly or pass them to
 * setPreAndPostfixes or addFiles. handlePopulate and handleImageFile read the widget's type back
 * from the tree, so type has to be set before they run.
 */
#include "WidgetData.h"

#include "LineParsing.h"
#include "FileUtilities.h"

namespace ids = VorristIdentifierIds;
using namespace LineParsing;

void WidgetData::setPreAndPostfixes (juce::StringArray arguments, juce::ValueTree tree, const juce::String& identifier, bool isPopup)
{
    juce::StringArray texts;

    for (const auto& p : arguments)
    {
        auto text = FileUtilities::convertWhitespaceEscapeChars (p);

        // Runs after the escape conversion, so line breaks and tabs that come out of it are
        // removed as well; popup texts keep them.
        if (! isPopup)
            text = text.removeCharacters ("\n\r\t");

        texts.add (text);
    }

    setProperty (tree, juce::Identifier (identifier), toArrayOrVoid (texts));
}

// A kind other than "import" or "bundle" writes nothing.
void WidgetData::addFiles (juce::StringArray arguments, juce::ValueTree tree, const juce::String& kind)
{
    juce::StringArray files;

    for (const auto& p : arguments)
        files.add (p.trim());

    if (kind == "import")
        setProperty (tree, ids::importfiles, toArrayOrVoid (files));
    else if (kind == "bundle")
        setProperty (tree, ids::bundle, toArrayOrVoid (files));
}

namespace LineParsing
{
void handleValuePrefix (const Item& item)
{
    WidgetData::setPreAndPostfixes (item.arguments, item.tree, item.identifier, false);
}

void handlePopupPrefix (const Item& item)
{
    WidgetData::setPreAndPostfixes (item.arguments, item.tree, item.identifier, true);
}

void handleFolderList (const Item& item)
{
    // Folder entries are stored as they stand, without the trim that addFiles applies.
    WidgetData::setProperty (item.tree, juce::Identifier (item.identifier), toArrayOrVoid (item.arguments));
}

void handlePopulate (const Item& item)
{
    const auto& arguments = item.arguments;
    juce::StringArray trimmed;

    for (const auto& p : arguments)
        trimmed.add (p.trim());

    const auto fileType = piece (arguments, 0).trim();

    WidgetData::setProperty (item.tree, ids::populate, toArrayOrVoid (trimmed));
    WidgetData::setProperty (item.tree, ids::filetype, fileType);

    // Left-out arguments keep what the tree already holds: populate("*.wav") sets the file type
    // but touches neither currentdir nor ignorelastdir.
    if (arguments.size() >= 2)
        WidgetData::setProperty (item.tree, ids::currentdir, piece (arguments, 1).trim());

    if (arguments.size() >= 3)
        WidgetData::setProperty (item.tree, ids::ignorelastdir, asInteger (piece (arguments, 2)));

    // A combo box that lists files shows no items of its own.
    if (WidgetData::getProperty (item.tree, ids::type).toString() == VorristWidgetTypes::combobox && fileType.isNotEmpty())
        WidgetData::setProperty (item.tree, ids::text, juce::String());
}

void handleFilmStrip (const Item& item)
{
    // All four properties are written on each call, so a shorter argument list also replaces the
    // later ones. The values are stored as text, not converted to numbers.
    WidgetData::setProperty (item.tree, ids::filmstripimage, piece (item.arguments, 0).trim());
    WidgetData::setProperty (item.tree, ids::filmstripframes, piece (item.arguments, 1).trim());
    WidgetData::setProperty (item.tree, ids::filmStripRemoveFrom1, piece (item.arguments, 2).trim());
    WidgetData::setProperty (item.tree, ids::filmStripRemoveFrom2, piece (item.arguments, 3).trim());
}

// Returns a pointer to a shared identifier, or nullptr for a type without image properties, in
// which case handleImageFile writes nothing. For a group box the kind plays no part.
const juce::Identifier* imagePropertyFor (const juce::String& type, const juce::String& kind)
{
    if (type == VorristWidgetTypes::groupbox)
        return &ids::imggroupbox;

    if (type.contains ("slider"))
        return kind.containsIgnoreCase ("background") ? &ids::imgsliderbg : &ids::imgslider;

    // Off is tested before on because a kind such as "buttonoff" contains both.
    if (isTwoStateType (type))
        return kind.containsIgnoreCase ("off") ? &ids::imgbuttonoff
             : kind.containsIgnoreCase ("on")  ? &ids::imgbuttonon
                                               : &ids::imgbuttonover;

    return nullptr;
}

void handleImageFile (const Item& item)
{
    const auto kind = piece (item.arguments, 0).trim();
    const auto* property = imagePropertyFor (WidgetData::getProperty (item.tree, ids::type).toString(), kind);

    if (property == nullptr)
        return;

    // A group box takes imgFile("file.png") as well as imgFile("Background", "file.png").
    const auto fileFirst = *property == ids::imggroupbox && item.arguments.size() < 2;
    WidgetData::setProperty (item.tree, *property, fileFirst ? kind : piece (item.arguments, 1).trim());
}

void handleImport (const Item& item)
{
    WidgetData::addFiles (item.arguments, item.tree, "import");
}

void handleBundle (const Item& item)
{
    WidgetData::addFiles (item.arguments, item.tree, "bundle");
}

void handleSvgElement (const Item& item)
{
    // The markup as written: its commas and quoted attributes are content.
    WidgetData::setProperty (item.tree, ids::svgElement, item.rawArgumentText);
}
} // namespace LineParsing
