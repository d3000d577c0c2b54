/*
 * Keeps the attributes that widgets have in common in step with a ValueTree, and supplies helpers
 * for value texts, label fitting and image lookup. Construction attaches the listener; the widget
 * then calls initialiseCommonAttributes once, and later handleCommonUpdates from its own property
 * callback with the identifier that changed. The fields cache what was last applied, so an update
 * touches the component just where tree and cache differ. Bounds take a separate path through
 * applyBoundsChange and are limited before they reach a component or its window. The owner may be
 * null, in which case tree writes go directly to the tree and nothing is logged or reordered.
 */
#include "WidgetBase.h"

#include "FileUtilities.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

// The first count elements of an array property, truncated; empty when the
// property is not an array of at least count elements.
juce::Array<int> getNumbers (const juce::ValueTree& tree, const juce::Identifier& name, int count)
{
    juce::Array<int> numbers;

    // Callers index the result up to count after testing only isEmpty(), so a partly filled array
    // must not come back: three elements with a count of 4 give none, and elements past count are
    // ignored.
    if (const auto* elements = tree.getProperty (name).getArray(); elements != nullptr && elements->size() >= count)
        for (int i = 0; i < count; ++i)
            numbers.add (FileUtilities::truncateToInt (elements->getReference (i)));

    return numbers;
}

// Appends a property's entries and then its string form once more, in both branches. A list of
// three elements therefore adds four entries and a single value adds the same text twice, so the
// size of the target is one more than the number of values.
void appendElements (juce::StringArray& target, const juce::ValueTree& tree, const juce::Identifier& name)
{
    if (const auto* elements = tree.getProperty (name).getArray(); elements != nullptr && elements->size() >= 2)
    {
        for (const auto& element : *elements)
            target.add (element.toString());
    }
    else
    {
        target.add (W::getStringProp (tree, name));
    }

    target.add (W::getStringProp (tree, name));
}
} // namespace

// The host is kept as a plain pointer that this class does not delete, so it has to outlive the
// widget.
WidgetBase::WidgetBase (juce::ValueTree tree, WidgetHost* host)
    : widgetData (std::move (tree)), owner (host)
{
    // JUCE registers listeners on the ValueTree object itself, not on the data it shares with its
    // copies, so this member has to be the one that is listened to and later released.
    widgetData.addListener (this);
}

WidgetBase::~WidgetBase()
{
    widgetData.removeListener (this);
}

int WidgetBase::getIntProp (juce::ValueTree tree, const juce::Identifier& name)
{
    return FileUtilities::truncateToInt (W::getNumProp (tree, name));
}

// Called from a widget's constructor. The order matters: bounds and name are set before
// handleCommonUpdates runs, because the rotation there adds the component's position to the pivot,
// and the move behind another widget passes the component's name.
void WidgetBase::initialiseCommonAttributes (juce::Component* component, juce::ValueTree tree)
{
    tofront = -99;
    csdFile = W::getStringProp (tree, ids::csdfile);
    rotate = W::getNumProp (tree, ids::rotate);
    pivotx = getIntProp (tree, ids::pivotx);
    pivoty = getIntProp (tree, ids::pivoty);
    visible = getIntProp (tree, ids::visible);
    active = getIntProp (tree, ids::active);
    channel = W::getStringProp (tree, ids::channel);
    file = W::getStringProp (tree, ids::file);
    popupText = W::getStringProp (tree, ids::popuptext);

    setLimitedBounds (*component, W::getBounds (tree), tree);
    component->setName (W::getStringProp (tree, ids::name));

    currentText = W::getStringProp (tree, ids::text);
    floatValue = W::getNumProp (tree, ids::value);
    value = FileUtilities::truncateToInt (floatValue);
    valuex = getIntProp (tree, ids::valuex);
    valuey = getIntProp (tree, ids::valuey);
    lineNumber = getIntProp (tree, ids::linenumber);
    component->getProperties().set (ids::linenumber, lineNumber);

    populateTextArrays (tree);
    handleCommonUpdates (component, tree, true, {});
}

// Applies the tree to the component. From the constructor each attribute is applied whatever the
// fields hold; later calls apply those whose tree value differs from the field. The identifier
// matters for the bounds alone, since the other attributes are found by comparison.
void WidgetBase::handleCommonUpdates (juce::Component* component, juce::ValueTree tree, bool fromConstructor,
                                             const juce::Identifier& identifier)
{
    // Numbers compare as floats: a field differs when the tree holds another value.
    const auto changed = [&] (const juce::Identifier& name, float field)
    { return fromConstructor || W::getNumProp (tree, name) != field; };

    // This precedes the rotation so that the pivot is computed from the new position. On
    // construction the caller has already placed the component.
    if (! fromConstructor)
        applyBoundsChange (*component, tree, identifier);

    if (changed (ids::rotate, rotate))
    {
        rotate = W::getNumProp (tree, ids::rotate);
        // The pivot is given relative to the component's own corner, while the transform works in
        // the parent's coordinates: a pivotx of 10 on a component at x 50 turns it about x 60.
        const auto pivotX = W::getNumProp (tree, ids::pivotx) + static_cast<float> (component->getX());
        const auto pivotY = W::getNumProp (tree, ids::pivoty) + static_cast<float> (component->getY());
        component->setTransform (juce::AffineTransform::rotation (rotate, pivotX, pivotY));
    }

    if (changed (ids::tofront, static_cast<float> (tofront)))
        bringToFront (*component, tree);

    if (changed (ids::visible, static_cast<float> (visible)))
    {
        visible = getIntProp (tree, ids::visible);
        // Just the value 1 shows the component; 0, 2 or a negative number hides it.
        component->setVisible (visible == 1);
    }

    if (fromConstructor || W::getStringProp (tree, ids::text) != currentText)
        currentText = W::getStringProp (tree, ids::text);

    if (changed (ids::active, static_cast<float> (active)))
    {
        active = getIntProp (tree, ids::active);

        // An event sequencer stays usable: `active` only steers its playing.
        if (W::getStringProp (tree, ids::type) != VorristWidgetTypes::eventsequencer)
            component->setEnabled (active == 1);
    }

    if (changed (ids::alpha, alpha))
    {
        alpha = W::getNumProp (tree, ids::alpha);
        component->setAlpha (alpha);
    }

    if (fromConstructor || W::getStringProp (tree, ids::file) != file)
        file = W::getStringProp (tree, ids::file);

    if (fromConstructor || W::getStringProp (tree, ids::movebehind) != moveBehind)
    {
        moveBehind = W::getStringProp (tree, ids::movebehind);

        // The editor finds widgets by their component names: pass ours, not
        // the channel, which a widget may name apart.
        if (owner != nullptr && moveBehind.isNotEmpty())
            owner->moveBehind (component->getName(), moveBehind);
    }

    populateTextArrays (tree);
}

// Turns one changed property into new bounds. With an owner, the four bounds properties start from
// the component's present rectangle and replace their own part of it; any other identifier takes
// the whole rectangle from the tree.
void WidgetBase::applyBoundsChange (juce::Component& component, juce::ValueTree tree,
                                           const juce::Identifier& identifier)
{
    // Without an owner the identifier is ignored: the tree's bounds are applied as a whole, and
    // only while allowboundsupdate is 1.
    if (owner == nullptr)
    {
        if (W::getNumProp (tree, ids::allowboundsupdate) == 1.0f)
            setLimitedBounds (component, W::getBounds (tree), tree);

        return;
    }

    // bounds, pos, position and size take their numbers only when the
    // property holds enough of them: anything shorter changes nothing.
    auto target = component.getBounds();

    if (identifier == ids::bounds)
    {
        if (const auto n = getNumbers (tree, identifier, 4); ! n.isEmpty())
            target = { n[0], n[1], n[2], n[3] };
    }
    else if (identifier == ids::pos || identifier == ids::position)
    {
        if (const auto n = getNumbers (tree, identifier, 2); ! n.isEmpty())
            target.setPosition (n[0], n[1]);
    }
    else if (identifier == ids::size)
    {
        if (const auto n = getNumbers (tree, identifier, 2); ! n.isEmpty())
            target.setSize (n[0], n[1]);
    }
    else
    {
        target = W::getBounds (tree);
    }

    // The content of a window of its own (a popup plant) fills the window's
    // content area: only its size follows the tree, and the window with it.
    if (auto* window = dynamic_cast<juce::ResizableWindow*> (component.getParentComponent());
        window != nullptr && window->getContentComponent() == &component)
    {
        const auto limited = limitBounds (target);

        // An empty size leaves the window as it is, so it cannot collapse around its content.
        if (limited.getWidth() > 0 && limited.getHeight() > 0)
            window->setContentComponentSize (limited.getWidth(), limited.getHeight());

        return;
    }

    setLimitedBounds (component, target, tree);
}

// Positions may be negative but sizes may not: a width of -5 becomes 0, while an x of -5 stays.
juce::Rectangle<int> WidgetBase::limitBounds (juce::Rectangle<int> bounds)
{
    const auto place = [] (int v) { return juce::jlimit (-maximumExtent, maximumExtent, v); };
    const auto size = [] (int v) { return juce::jlimit (0, maximumExtent, v); };
    return { place (bounds.getX()), place (bounds.getY()), size (bounds.getWidth()), size (bounds.getHeight()) };
}

void WidgetBase::setLimitedBounds (juce::Component& component, juce::Rectangle<int> bounds,
                                          const juce::ValueTree& tree)
{
    const auto limited = limitBounds (bounds);

    // The last rectangle logged is remembered, so repeated updates with the same out-of-range
    // bounds log one message instead of one each time.
    if (limited != bounds && owner != nullptr && loggedBounds != bounds)
    {
        loggedBounds = bounds;
        owner->logMessage ("The widget " + W::getStringProp (tree, ids::name) + " is placed at " + bounds.toString()
                           + ", beyond the editor's limits; placed at " + limited.toString() + " instead");
    }

    component.setBounds (limited);
}

// Raises the component and resets the property to 0, so that writing the same number again later
// counts as a change. With 1 in the tree, tofront becomes 1, the write of 0 differs from it and
// re-enters here, and the inner call leaves tofront at 0.
void WidgetBase::bringToFront (juce::Component& component, juce::ValueTree tree)
{
    tofront = getIntProp (tree, ids::tofront);

    // The write notifies this widget's listener at once, which comes back
    // here with tofront set.
    writeTreeProperty (tree, ids::tofront, 0);
    component.toFront (true);
}

void WidgetBase::writeTreeProperty (juce::ValueTree tree, const juce::Identifier& identifier,
                                           const juce::var& newValue)
{
    if (owner != nullptr)
    {
        owner->writeWidgetProperty (std::move (tree), identifier, newValue);
    }
    else
    {
        W::setProperty (tree, identifier, newValue);
    }
}

// Rebuilds both lists from nothing. It runs on each common update, so without the clearing the
// entries would pile up.
void WidgetBase::populateTextArrays (juce::ValueTree tree)
{
    channelArray.clear();
    textArray.clear();
    appendElements (channelArray, tree, ids::channel);
    appendElements (textArray, tree, ids::text);
}

juce::String WidgetBase::getCurrentText (juce::ValueTree tree)
{
    if (const auto text = W::getStringProp (tree, ids::text); text != currentText)
        currentText = text;

    return currentText;
}

juce::String WidgetBase::getCurrentPopupText (juce::ValueTree tree)
{
    if (const auto text = W::getStringProp (tree, ids::popuptext); text != popupText)
        popupText = text;

    return popupText;
}

namespace
{
// A written number that shows only zeros loses its minus sign: "-0.00" is
// the float noise of a value that is zero for the reader.
juce::String withoutNegativeZero (const juce::String& text)
{
    // The test for a zero keeps "-inf" intact, which has no digits at all; "-0.04" keeps its sign
    // because of the 4.
    if (text.startsWithChar ('-') && ! text.containsAnyOf ("123456789") && text.containsChar ('0'))
        return text.substring (1);

    return text;
}
} // namespace

// With no decimal places the stream's default format applies, which has six significant digits:
// 0.5 stays "0.5" and 1234567 becomes "1.23457e+06". formatNumber differs there, as it rounds to a
// whole number.
juce::String WidgetBase::createValueText (double number, int decimalPlaces, const juce::String& prefix,
                                                 const juce::String& postfix)
{
    std::ostringstream stream;
    // The classic locale keeps the decimal separator a point, whatever the program's global locale
    // is.
    stream.imbue (std::locale::classic());

    if (decimalPlaces > 0)
        stream << std::fixed << std::setprecision (decimalPlaces);

    stream << number;
    return prefix + withoutNegativeZero (juce::String (stream.str())) + postfix;
}

juce::String WidgetBase::formatNumber (double value, int decimalPlaces)
{
    std::ostringstream stream;
    stream.imbue (std::locale::classic());
    stream << std::fixed << std::setprecision (juce::jlimit (0, 15, decimalPlaces)) << value;
    return withoutNegativeZero (juce::String (stream.str()));
}

// The function is stored in the slider it refers to, so the reference lasts as long as the
// function does. The decimals are read at each call, so a later change of the slider's range or
// interval is followed.
void WidgetBase::writeNumbersWithoutNegativeZero (juce::Slider& slider)
{
    slider.textFromValueFunction = [&slider] (double value)
    { return formatNumber (value, slider.getNumDecimalPlacesToDisplay()); };
}

// A zero or non-finite step gives 0, and a step that no smaller count writes gives the maximum.
// For 0.25 and a maximum of 3, the scaled values are 0.25, 2.5 and 25; the last is whole, so the
// result is 2.
int WidgetBase::decimalsForStep (double step, int maximum)
{
    step = std::abs (step);

    if (! std::isfinite (step) || step <= 0.0)
        return 0;

    // The fewest decimals that write the step, not as 0, within a millionth
    // of itself.
    for (int decimals = 0; decimals < maximum; ++decimals)
    {
        const auto scaled = step * std::pow (10.0, decimals);

        if (std::round (scaled) >= 1.0 && std::abs (std::round (scaled) - scaled) <= 1.0e-6 * scaled)
            return decimals;
    }

    return juce::jmax (0, maximum);
}

int WidgetBase::widthToShow (juce::Label& label, const juce::StringArray& texts)
{
    const auto font = label.getLookAndFeel().getLabelFont (label);
    const auto border = label.getLookAndFeel().getLabelBorderSize (label);
    auto widest = 0.0f;

    for (const auto& text : texts)
        widest = juce::jmax (widest, font.getStringWidthFloat (text));

    // Rounded up, because a label even a fraction of a pixel too narrow would squeeze or cut the
    // text: a width of 30.2 with borders of 4 gives 35.
    return static_cast<int> (std::ceil (widest)) + border.getLeftAndRight();
}

// Lays the text out as if drawn and compares the characters that result. Text that does not fit is
// shortened with an ellipsis, so the two then differ; text squeezed no further than the label's
// minimum scale still counts as whole.
bool WidgetBase::showsWhole (juce::Label& label, const juce::String& text, int width, int height)
{
    auto& look = label.getLookAndFeel();
    const auto font = look.getLabelFont (label);
    const auto area = look.getLabelBorderSize (label).subtractedFrom (juce::Rectangle<int> (width, height)).toFloat();

    if (area.isEmpty())
        return text.isEmpty();

    // As the look-and-feels draw a label's text.
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          label.getJustificationType(), juce::jmax (1, static_cast<int> (area.getHeight() / font.getHeight())),
                          label.getMinimumHorizontalScale());
    juce::String drawn;

    for (const auto& glyph : glyphs)
        drawn << juce::String::charToString (glyph.getCharacter());

    return drawn == text;
}

// The widget's own popup text wins, then the value between its prefix and postfix, and last the
// channel name with the value, such as "gain: 0.50".
juce::String WidgetBase::createPopupBubbleText (double number, int decimalPlaces, const juce::String& channelName,
                                                       const juce::String& prefix, const juce::String& postfix)
{
    // The converted text is stored back, so it can differ from the tree's; getCurrentPopupText
    // then restores the tree's form, and this line converts it again.
    popupText = popupText.replace ("\\n", "\n");

    if (popupText.isNotEmpty())
        return popupText;

    if (prefix.isNotEmpty() || postfix.isNotEmpty())
        return createValueText (number, decimalPlaces, prefix, postfix);

    return channelName + ": " + createValueText (number, decimalPlaces, {}, {});
}

juce::Identifier WidgetBase::getImageProperty (const juce::String& kind)
{
    if (kind == "groupbox")
        return ids::imggroupbox;

    if (kind == "buttonon")
        return ids::imgbuttonon;

    if (kind == "buttonoff")
        return ids::imgbuttonoff;

    if (kind == "buttonover")
        return ids::imgbuttonover;

    // Tested before the plain "slider", which is contained in "sliderbg" too and would otherwise
    // take the backgrounds. Both match anywhere in the text, unlike the kinds above, which must be
    // equal.
    if (kind.contains ("sliderbg"))
        return ids::imgsliderbg;

    if (kind.contains ("slider"))
        return ids::imgslider;

    // The null identifier, for a kind that matches none of the above.
    return {};
}

// An absolute name is used as it stands; a relative one is resolved against the folder of the
// tree's csdfile. Whether the file exists is not checked.
juce::File WidgetBase::getImageFile (juce::ValueTree tree, const juce::Identifier& property)
{
    const auto name = W::getStringProp (tree, property);

    if (juce::File::isAbsolutePath (name))
        return juce::File (name);

    const auto document = W::getStringProp (tree, ids::csdfile);

    // juce::File expects absolute paths, so without one there is no folder to resolve from and an
    // invalid File is returned.
    if (! juce::File::isAbsolutePath (document))
        return {};

    return juce::File (document).getParentDirectory().getChildFile (name);
}
