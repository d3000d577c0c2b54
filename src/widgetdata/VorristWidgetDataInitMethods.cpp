/*
 * Fills a juce::ValueTree with the starting properties of the sliders, range sliders, encoder,
 * number slider, XY pad, buttons and checkbox. Each VorristWidgetData method here writes one fixed
 * set of keys and does not look first at what the tree held, so values meant to differ from the
 * defaults have to be written afterwards. The line number goes into the widget's name and channel
 * text, which keeps widgets of one kind on different lines apart. Within a method, order matters
 * where a value is read back: the bare name or type must be stored before text is derived from it,
 * and the checkbox height before its corner size.
 */
#include "VorristWidgetData.h"

namespace
{
namespace ids = VorristIdentifierIds;

// Several defaults are single-precision constants; they are stored widened.
double widenedFloat (float value) { return static_cast<double> (value); }

juce::String withLineNumber (const juce::String& prefix, int lineNumber) { return prefix + juce::String (lineNumber); }

// Packs the strings, in the order given, into one var so that a single key can carry several
// entries. A single element still gives an array of one and not a plain string, which matters to
// code that reads the property back.
juce::var stringArray (std::initializer_list<juce::String> elements)
{
    // Starts out void. The first append turns it into an array and later ones add to the end, so
    // an empty element list would return a void var and not an empty array.
    juce::var array;

    for (const auto& element : elements)
        array.append (element);

    return array;
}

// A ValueTree is a handle to shared, reference-counted data. Passing it by value here and in the
// other helpers copies the handle only, so reads and writes reach the caller's own node.
juce::String readBackText (juce::ValueTree tree, const juce::Identifier& name)
{
    return VorristWidgetData::getProperty (tree, name).toString();
}

// `name` holds the type word first, `type` copies it, and `name` then gets the
// line number appended: a second call cannot append it twice.
void writeTypeFromName (juce::ValueTree tree, const juce::String& typeWord, int lineNumber)
{
    VorristWidgetData::setProperty (tree, ids::name, typeWord);
    // Has to run while name still holds the bare word. If the number were appended first, type
    // would become "hslider12" and no longer be the same for all widgets of one kind.
    VorristWidgetData::setProperty (tree, ids::type, readBackText (tree, ids::name));
    VorristWidgetData::setProperty (tree, ids::name, withLineNumber (readBackText (tree, ids::name), lineNumber));
}

// Extends whatever name holds and, unlike writeTypeFromName, does not reset it. The caller must
// store the bare word first, once per call: "button" becomes "button12", but a second call on its
// own would make it "button1212".
void appendLineNumberToName (juce::ValueTree tree, int lineNumber)
{
    VorristWidgetData::setProperty (tree, ids::name, withLineNumber (readBackText (tree, ids::name), lineNumber));
}

// brighter() shrinks each channel's distance from 255 by a factor of 1.3. Black gives 255 - 255 /
// 1.3, about 58.8, which is cut to 58 (hex 3a), so the text is "ff3a3a3a". The rotary slider and
// the encoder both take their outline from here and so stay alike.
juce::String outlineColourText() { return juce::Colours::black.brighter (0.3f).toString(); }
} // namespace

//==============================================================================
void VorristWidgetData::setHSliderProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 150);
    setProperty (tree, ids::height, 50);
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("hslider", lineNumber) }));
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::max, 1);
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::valuetextbox, 0.0);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::channeltype, "number");
    // Colours are stored as text. Colour::toString gives hex with alpha first, so white becomes
    // "ffffffff"; the literal colour strings in these sets follow the same alpha, red, green, blue
    // order.
    setProperty (tree, ids::colour, juce::Colours::white.toString());
    setProperty (tree, ids::gapmarkers, 0);
    setProperty (tree, ids::trackercolour, "ff93d200");
    setProperty (tree, ids::trackerbgcolour, juce::Colours::black.toString());
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::textcolour, "ffa0a0a0");
    setProperty (tree, ids::sliderskew, 1);
    // With min 0 and max 1 this step divides the range into 1000 parts. Changing the range without
    // the step changes how finely it is divided.
    setProperty (tree, ids::increment, 0.001);
    setProperty (tree, ids::velocity, 0);
    setProperty (tree, ids::midichan, -99);
    setProperty (tree, ids::midictrl, -99);
    // Writes both type and name, so neither key appears elsewhere in this set. Setting name again
    // below this point would drop the line number.
    writeTypeFromName (tree, "hslider", lineNumber);
    setProperty (tree, ids::kind, "horizontal");
    setProperty (tree, ids::decimalplaces, 1);
    setProperty (tree, ids::identchannel, "");
    // A plain double, unlike the tracker positions at the end of the set. The double 0.1 and the
    // widened 0.1f differ from about the ninth decimal place, so the two are not equal when
    // compared exactly.
    setProperty (tree, ids::trackerthickness, 0.1);
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::gradient, 1);
    setProperty (tree, ids::imgslider, "");
    setProperty (tree, ids::imgsliderbg, "");
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
    // Widening keeps the rounding of the float: 0.1f is stored as about 0.10000000149 and 0.9f as
    // about 0.89999997616. Writing 0.1 or 0.9 here would store slightly different numbers.
    setProperty (tree, ids::trackerstart, widenedFloat (0.1f));
    setProperty (tree, ids::trackerend, widenedFloat (0.9f));
    // The same constant as trackerstart, so centre and start compare exactly equal by default.
    // Changing one of them alone separates the two.
    setProperty (tree, ids::trackercentre, widenedFloat (0.1f));
}

// Mirrors the horizontal set with width and height swapped, 50 by 150 in place of 150 by 50. It
// writes the same keys except gradient, which the horizontal set alone has, so a key added to one
// usually needs weighing for the other.
void VorristWidgetData::setVSliderProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 50);
    setProperty (tree, ids::height, 150);
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("vslider", lineNumber) }));
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::max, 1);
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::valuetextbox, 0.0);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::colour, juce::Colours::white.toString());
    setProperty (tree, ids::gapmarkers, 0);
    setProperty (tree, ids::trackercolour, "ff93d200");
    setProperty (tree, ids::trackerbgcolour, juce::Colours::black.toString());
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::textcolour, "ffa0a0a0");
    setProperty (tree, ids::sliderskew, 1);
    setProperty (tree, ids::increment, 0.001);
    setProperty (tree, ids::velocity, 0);
    setProperty (tree, ids::midichan, -99);
    setProperty (tree, ids::midictrl, -99);
    writeTypeFromName (tree, "vslider", lineNumber);
    setProperty (tree, ids::kind, "vertical");
    setProperty (tree, ids::decimalplaces, 1);
    setProperty (tree, ids::trackerthickness, 0.1);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgslider, "");
    setProperty (tree, ids::imgsliderbg, "");
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
    setProperty (tree, ids::trackerstart, widenedFloat (0.1f));
    setProperty (tree, ids::trackerend, widenedFloat (0.9f));
    setProperty (tree, ids::trackercentre, widenedFloat (0.1f));
}

// Uses a square 60 by 60 area and adds keys the two linear sliders lack: the marker, the outline,
// the text box colours, the inner and outer tracker radius and the two bounds entries.
void VorristWidgetData::setRSliderProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 60);
    setProperty (tree, ids::height, 60);
    // Written by hand in the same hex form that Colour::toString produces. The leading b2 is the
    // alpha, 178 of 255, so the grey is about 70 percent opaque.
    setProperty (tree, ids::textboxoutlinecolour, "b2808080");
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("rslider", lineNumber) }));
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::max, 1);
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::sliderskew, 1);
    setProperty (tree, ids::increment, 0.001);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::valuetextbox, 0.0);
    // Colour::toString does not pad with zeros, so transparent black is stored as the short text
    // "0" and not as eight digits. Code that reads colour text cannot count on a fixed length.
    setProperty (tree, ids::textboxcolour, juce::Colours::transparentBlack.toString());
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::colour, juce::Colours::whitesmoke.toString());
    setProperty (tree, ids::trackercolour, "ff93d200");
    setProperty (tree, ids::trackerbgcolour, juce::Colours::black.toString());
    setProperty (tree, ids::markercolour, "ff505050");
    setProperty (tree, ids::markerthickness, 1.0);
    setProperty (tree, ids::markerstart, 0.5);
    // 0.9f is not exact in binary, so it goes through the widening helper. The 0.5 and 1.0 above
    // need no such step, because they are the same number in single and double precision.
    setProperty (tree, ids::markerend, widenedFloat (0.9f));
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::textcolour, "ffa0a0a0");
    setProperty (tree, ids::outlinecolour, outlineColourText());
    setProperty (tree, ids::midichan, -99);
    setProperty (tree, ids::midictrl, -99);
    writeTypeFromName (tree, "rslider", lineNumber);
    setProperty (tree, ids::kind, "rotary");
    setProperty (tree, ids::decimalplaces, 1);
    setProperty (tree, ids::velocity, 0);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::trackerthickness, 1.0);
    // Stored as about 0.69999998808. Together with the outer radius of 1.0 it leaves a band of
    // about 0.3 between the two values; the inner one has to stay the smaller for that band to
    // exist.
    setProperty (tree, ids::trackerinsideradius, widenedFloat (0.7f));
    setProperty (tree, ids::trackeroutsideradius, 1.0);
    setProperty (tree, ids::trackerstart, widenedFloat (0.1f));
    setProperty (tree, ids::trackerend, widenedFloat (0.9f));
    setProperty (tree, ids::trackercentre, widenedFloat (0.1f));
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgslider, "");
    setProperty (tree, ids::imgsliderbg, "");
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
    // A default-constructed var is void, which is different from an array of zeros: it says that
    // no rectangle is given. The sliderbounds entry works in the same way.
    setProperty (tree, ids::valuetextboxbounds, juce::var());
    setProperty (tree, ids::sliderbounds, juce::var());
}

//==============================================================================
void VorristWidgetData::setHRangeSliderProperties (juce::ValueTree tree, int lineNumber)
{
    // One void var serves both bounds properties at the end of the set, standing for "no rectangle
    // given".
    const juce::var noBounds;

    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 250);
    setProperty (tree, ids::height, 40);
    setProperty (tree, ids::textboxoutlinecolour, "b2808080");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("rangesliderMin", lineNumber),
                                                    withLineNumber ("rangesliderMax", lineNumber) }));
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::max, 1);
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::valuetextbox, 0.0);
    setProperty (tree, ids::textboxcolour, juce::Colours::transparentBlack.toString());
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::colour, juce::Colours::white.toString());
    setProperty (tree, ids::trackercolour, "ff93d200");
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::textcolour, "ffa0a0a0");
    setProperty (tree, ids::sliderskew, 1);
    setProperty (tree, ids::increment, 0.001);
    setProperty (tree, ids::midichan, -99);
    setProperty (tree, ids::midictrl, -99);
    // The type word is "hrange" while the channels start with "rangeslider", so the channel text
    // cannot be worked out from type or name.
    writeTypeFromName (tree, "hrange", lineNumber);
    setProperty (tree, ids::kind, "horizontal");
    setProperty (tree, ids::decimalplaces, 1);
    setProperty (tree, ids::trackerthickness, 0.1);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgslider, "");
    setProperty (tree, ids::imgsliderbg, "");
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
    setProperty (tree, ids::valuetextboxbounds, noBounds);
    setProperty (tree, ids::sliderbounds, noBounds);
}

// Holds the same keys as the horizontal range slider. What differs is the size, 50 by 150, the
// type word "vrange" and the kind, so a change to a shared default has to be made in both sets.
void VorristWidgetData::setVRangeSliderProperties (juce::ValueTree tree, int lineNumber)
{
    const juce::var noBounds;

    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 50);
    setProperty (tree, ids::height, 150);
    setProperty (tree, ids::textboxoutlinecolour, "b2808080");
    // The same two prefixes as in the horizontal set. Only the line number tells the channels of
    // one range slider from those of another, whichever way it lies.
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("rangesliderMin", lineNumber),
                                                    withLineNumber ("rangesliderMax", lineNumber) }));
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::max, 1);
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::valuetextbox, 0.0);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::colour, juce::Colours::white.toString());
    setProperty (tree, ids::textboxcolour, juce::Colours::transparentBlack.toString());
    setProperty (tree, ids::trackercolour, "ff93d200");
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::textcolour, "ffa0a0a0");
    setProperty (tree, ids::sliderskew, 1);
    setProperty (tree, ids::increment, 0.001);
    setProperty (tree, ids::midichan, -99);
    setProperty (tree, ids::midictrl, -99);
    writeTypeFromName (tree, "vrange", lineNumber);
    setProperty (tree, ids::kind, "vertical");
    setProperty (tree, ids::decimalplaces, 1);
    setProperty (tree, ids::trackerthickness, 0.1);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgslider, "");
    setProperty (tree, ids::imgsliderbg, "");
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
    setProperty (tree, ids::valuetextboxbounds, noBounds);
    setProperty (tree, ids::sliderbounds, noBounds);
}

//==============================================================================
void VorristWidgetData::setEncoderProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 60);
    setProperty (tree, ids::height, 60);
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("encoder", lineNumber) }));
    setProperty (tree, ids::value, 0);
    // A whole step, where the sliders above use 0.001. This set writes no min or max, so there is
    // no default range that the step would divide.
    setProperty (tree, ids::increment, 1);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::valuetextbox, 0.0);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::colour, juce::Colours::whitesmoke.toString());
    setProperty (tree, ids::trackercolour, "ff007626");
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::textcolour, "ffa0a0a0");
    setProperty (tree, ids::outlinecolour, outlineColourText());
    setProperty (tree, ids::midichan, -99);
    setProperty (tree, ids::midictrl, -99);
    writeTypeFromName (tree, "encoder", lineNumber);
    setProperty (tree, ids::decimalplaces, 1);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::trackerthickness, 0.05);
    setProperty (tree, ids::visible, 1);
    // Both flags start at 0, in keeping with the absence of min and max from this set.
    setProperty (tree, ids::minenabled, 0);
    setProperty (tree, ids::maxenabled, 0);
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
}

void VorristWidgetData::setNumberSliderProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 100);
    setProperty (tree, ids::height, 22);
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("nslider", lineNumber) }));
    setProperty (tree, ids::min, 0);
    // The range is 0 to 100 with a step of 0.01, which makes 10000 steps, against the 1000 of the
    // 0 to 1 sliders.
    setProperty (tree, ids::max, 100);
    setProperty (tree, ids::sliderskew, 1);
    setProperty (tree, ids::increment, 0.01);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::fontsize, -1);
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::type, "nslider");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::colour, "ff030a0e");
    setProperty (tree, ids::fontcolour, juce::Colours::whitesmoke.toString());
    setProperty (tree, ids::textcolour, "ffa0a0a0");
    setProperty (tree, ids::name, "nslider");
    setProperty (tree, ids::align, "above");
    // Must come after the name write above, since it reads the word back from the tree. Running it
    // earlier would extend an older name, which that write would then replace, losing the number.
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::velocity, 50);
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
}

//==============================================================================
void VorristWidgetData::setXYPadProperties (juce::ValueTree tree, int lineNumber)
{
    const auto channels = stringArray ({ withLineNumber ("xChan", lineNumber), withLineNumber ("yChan", lineNumber) });

    setProperty (tree, ids::xyautoindex, 0);
    setProperty (tree, ids::channel, channels);
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::width, 200);
    setProperty (tree, ids::height, 200);
    setProperty (tree, ids::minx, 0);
    setProperty (tree, ids::maxx, 1);
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::miny, 0);
    setProperty (tree, ids::maxy, 1);
    setProperty (tree, ids::valuex, 0);
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::valuey, 0);
    setProperty (tree, ids::ballcolour, juce::Colours::lime.toString());
    setProperty (tree, ids::fontcolour, juce::Colours::cornflowerblue.toString());
    setProperty (tree, ids::textcolour, juce::Colours::cornflowerblue.toString());
    // Alpha comes first: 64 is 100 of 255, so this background lets about 61 percent of what lies
    // behind show through. The colour key below repeats the same text and has to be edited
    // separately.
    setProperty (tree, ids::backgroundcolour, "644b555a");
    setProperty (tree, ids::colour, "644b555a");
    setProperty (tree, ids::type, "xypad");
    setProperty (tree, ids::name, "xypad");
    // Turns the "xypad" just stored in name into, for example, "xypad12", and leaves type as the
    // bare word.
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::valueprefix, "");
    setProperty (tree, ids::valuepostfix, "");
}

//==============================================================================
void VorristWidgetData::setButtonProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 80);
    setProperty (tree, ids::height, 40);
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("button", lineNumber) }));
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::max, 1);
    // Two entries, alike by default. Keeping an array lets each be given its own words later
    // without changing the shape of the property.
    setProperty (tree, ids::text, stringArray ({ "Push me", "Push me" }));
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::colour, juce::Colours::black.toString());
    setProperty (tree, ids::fontcolour, juce::Colours::white.toString());
    // Equal to colour above, just as onfontcolour equals fontcolour, so the two pairs match until
    // one of them is changed.
    setProperty (tree, ids::oncolour, juce::Colours::black.toString());
    setProperty (tree, ids::onfontcolour, juce::Colours::white.toString());
    setProperty (tree, ids::latched, 1);
    setProperty (tree, ids::type, "button");
    setProperty (tree, ids::popuptext, "");
    setProperty (tree, ids::name, "button");
    setProperty (tree, ids::channeltype, "number");
    // Only name has to be in place by now. The channel was built from its own literal and already
    // carries the number.
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::radiogroup, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgbuttonon, "");
    setProperty (tree, ids::imgbuttonoff, "");
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::corners, 2.0);
}

// Unlike the push button, this set starts with three text entries and stores its channel as a
// plain string instead of an array.
void VorristWidgetData::setOptionButtonProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 80);
    setProperty (tree, ids::height, 40);
    setProperty (tree, ids::text, stringArray ({ "Item 1", "Item 2", "Item 3" }));
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::popuptext, "");
    setProperty (tree, ids::channeltype, "number");
    setProperty (tree, ids::colour, juce::Colours::black.toString());
    setProperty (tree, ids::fontcolour, juce::Colours::white.toString());
    setProperty (tree, ids::oncolour, juce::Colours::black.toString());
    setProperty (tree, ids::onfontcolour, juce::Colours::white.toString());
    setProperty (tree, ids::type, "optionbutton");
    setProperty (tree, ids::name, "optionbutton");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::channel, withLineNumber (readBackText (tree, ids::type), lineNumber));
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgbuttonon, "");
    // Equals the number of entries in the default text array. Nothing here computes one from the
    // other, so adding a fourth item means changing this number as well.
    setProperty (tree, ids::comborange, 3);
    setProperty (tree, ids::imgbuttonoff, "");
    setProperty (tree, ids::automatable, 1.0);
    setProperty (tree, ids::style, "flat");
    setProperty (tree, ids::corners, 2.0);
}

void VorristWidgetData::setCheckBoxProperties (juce::ValueTree tree, int lineNumber)
{
    setProperty (tree, ids::top, 10);
    setProperty (tree, ids::left, 10);
    setProperty (tree, ids::width, 100);
    setProperty (tree, ids::height, 30);
    setProperty (tree, ids::channel, stringArray ({ withLineNumber ("check", lineNumber) }));
    setProperty (tree, ids::text, "");
    setProperty (tree, ids::value, 0);
    setProperty (tree, ids::min, 0);
    setProperty (tree, ids::max, 1);
    setProperty (tree, ids::caption, "");
    setProperty (tree, ids::shape, "square");
    setProperty (tree, ids::channeltype, "number");

    // A tenth of the height, taken in single precision.
    const auto height = static_cast<float> (static_cast<double> (getProperty (tree, ids::height)));
    // With the default height of 30 this gives 30 * 0.1f, which rounds to exactly 3.0 in single
    // precision. The height is read from the tree, so it must be written first, and a height set
    // later does not change corners.
    setProperty (tree, ids::corners, widenedFloat (height * 0.1f));

    setProperty (tree, ids::type, "checkbox");
    setProperty (tree, ids::oncolour, juce::Colours::lime.toString());
    setProperty (tree, ids::colour, juce::Colours::black.toString());
    setProperty (tree, ids::onfontcolour, "ffa0a0a0");
    setProperty (tree, ids::fontcolour, "ffa0a0a0");
    setProperty (tree, ids::name, "checkbox");
    appendLineNumberToName (tree, lineNumber);
    setProperty (tree, ids::identchannel, "");
    setProperty (tree, ids::radiogroup, "");
    setProperty (tree, ids::visible, 1);
    setProperty (tree, ids::imgbuttonon, "");
    setProperty (tree, ids::imgbuttonoff, "");
    setProperty (tree, ids::automatable, 1.0);
}
