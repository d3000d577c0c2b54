#pragma once

#include "WidgetBase.h"

#include <memory>

// The rack decorations: a screw head ("screw"), a patch socket ("cvinput"
// and "cvoutput" look alike) and a lamp ("light"). None of them has a host
// parameter or writes a channel.

// A rack part drawn from a built-in SVG document, stretched over its bounds
// (the aspect ratio is not kept). The document is parsed once, when the
// widget is built.
class VorristRackPicture : public juce::Component,
                                                      public WidgetBase
{
public:
    ~VorristRackPicture() override;

    void paint (juce::Graphics& g) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

protected:
    VorristRackPicture (juce::ValueTree widgetTree, WidgetHost* editor, const char* svgDocument);

private:
    std::unique_ptr<juce::Drawable> drawing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristRackPicture)
};

class VorristScrew : public VorristRackPicture
{
public:
    VorristScrew (juce::ValueTree widgetTree, WidgetHost* editor);
};

class VorristPort : public VorristRackPicture
{
public:
    VorristPort (juce::ValueTree widgetTree, WidgetHost* editor);
};

// A lamp: a black disc with a disc of `colour` one pixel inside it. The
// colour is taken once, when the lamp is built; `value` sets its alpha, from
// construction on (a lamp without a value is off).
class VorristLight : public juce::Component,
                                          public WidgetBase
{
public:
    VorristLight (juce::ValueTree widgetTree, WidgetHost* editor);
    ~VorristLight() override;

    void paint (juce::Graphics& g) override;

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& identifier) override;

    // The lamp's alpha for a value: 0 up to 0, 255 from 1, in between
    // value × 255 rounded to the nearest whole number, halves to even.
    static juce::uint8 alphaForValue (double value);


private:
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VorristLight)
};
