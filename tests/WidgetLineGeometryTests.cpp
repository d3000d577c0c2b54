// Geometry and range items of widget lines.

#include "WidgetLineTestHelpers.h"

#include <juce_audio_basics/juce_audio_basics.h>

using namespace WidgetLineTest;
namespace ids = VorristIdentifierIds;

TEST (WidgetLineGeometry, BoundsPositionAndSize)
{
    // Set as integers, so an expected i3 shows a value left alone and d5 one that the line wrote.
    const Presets placed { { "left", 3 }, { "top", 4 }, { "width", 60 }, { "height", 70 } };

    // bounds needs four pieces and size two, otherwise they change nothing, while pos(5) writes a
    // top of 0. Pieces that are empty or no number read as 0 and a fifth is ignored, so "1, x, ,
    // 4, 5" gives 1, 0, 0, 4. Numbers pass through single precision, which is why 10.7 comes back
    // as 10.699999809265137.
    expectCases ({
        { "hslider", {}, "bounds(10, 20, 100, 30)", "left=d10; top=d20; width=d100; height=d30" },
        { "hslider", {}, "bounds(10.7, 0, 50, 50)", "left=d10.699999809265137; top=d0; width=d50; height=d50" },
        { "rslider", placed, "bounds(10, 20, 100)", "left=i3; top=i4; width=i60; height=i70" },
        { "rslider", placed, "bounds(1, x, , 4, 5)", "left=d1; top=d0; width=d0; height=d4" },
        { "rslider", placed, "pos(5)", "left=d5; top=d0; width=i60; height=i70" },
        { "rslider", placed, "pos(5, 6, 7)", "left=d5; top=d6; width=i60; height=i70" },
        { "rslider", placed, "size(50)", "left=i3; top=i4; width=i60; height=i70" },
        { "rslider", placed, "size(50, 60)", "left=i3; top=i4; width=d50; height=d60" },
        // Geometry is numeric whatever the channel type.
        { "texteditor", { { "channelType", "string" } }, "bounds(1, 2, 3, 4)",
          "channelType='string'; left=d1; top=d2; width=d3; height=d4" },
    });

    auto tree = makeWidget ("hslider");
    WidgetData::setCustomWidgetState (tree, "bounds(10.7, 0, 50.9, -3.5)");
    // getBounds cuts the fractions towards zero, so 50.9 becomes 50 and -3.5 becomes -3, not -4.
    EXPECT_EQ (WidgetData::getBounds (tree), juce::Rectangle<int> (10, 0, 50, -3));
}

TEST (WidgetLineGeometry, CropRotationShapeBoxBoundsAndFontStyle)
{
    // The shapes rounded and sharp both become square; rounded writes corners and sharp leaves
    // them at 2. "Rounded" is no known shape and is stored as it stands. Font styles add up bold
    // 1, italic 2 and underlined 4, so italic underlined gives 6, but the words must be lower case
    // and in that order: "italic bold" gives 0.
    expectCases ({
        { "image", {}, "crop(1, 2)", "cropX=d1; cropY=d2; cropWidth=d0; cropHeight=d0" },
        { "image", {}, "crop(1, 2, 3.5, 4)", "cropX=d1; cropY=d2; cropWidth=d3.5; cropHeight=d4" },
        { "image", {}, "rotate(3.14)", "pivotX=d0; pivotY=d0; rotate=d3.1400001049041748" },
        { "image", {}, "rotate(0.5, 10, 20)", "pivotX=d10; pivotY=d20; rotate=d0.5" },
        { "image", {}, R"(shape("rounded"))", "shape='square'; corners=i5" },
        { "image", { { "corners", 2.0 } }, R"(shape(" sharp "))", "corners=d2; shape='square'" },
        { "image", {}, R"(shape("ellipse"))", "shape='ellipse'" },
        { "image", {}, R"(shape("Rounded"))", "shape='Rounded'" },
        { "rslider", {}, "sliderBounds(0, 0, 50, 20)", "sliderBounds=['0', ' 0', ' 50', ' 20']" },
        { "rslider", {}, "valueTextBoxBounds()", "valueTextBoxBounds=[]" },
        { "label", {}, R"(fontStyle("bold"))", "fontStyle=i1" },
        { "label", {}, R"(fontStyle("bold italic"))", "fontStyle=i3" },
        { "label", {}, R"(fontStyle(" italic underlined "))", "fontStyle=i6" },
        { "label", {}, R"(fontStyle("bold italic underlined"))", "fontStyle=i7" },
        { "label", {}, R"(fontStyle("Bold"))", "fontStyle=i0" },
        { "label", {}, R"(fontStyle("italic bold"))", "fontStyle=i0" },
        { "label", {}, "fontStyle()", "fontStyle=i0" },
    });
}

TEST (WidgetLineGeometry, Range)
{
    // range needs three pieces, so range(0, 1) leaves skew and increment alone. A third piece with
    // one colon sets minValue and maxValue in place of value, an empty side reading as 0; with two
    // colons none of the three is written. The range property is max minus min, for instance 20000
    // - 20 = 19980, and decimalplaces is 2 when no increment is given.
    expectCases ({
        { "hslider", {}, "range(0, 1, 0.5)", "min=d0; max=d1; value=d0.5; decimalplaces=i2; range=d1" },
        { "hslider", { { "sliderSkew", 1 }, { "increment", 0.001 } }, "range(0, 1)", "sliderSkew=i1; increment=d0.001" },
        { "hslider", {}, "range(0, 100, 20:80, 1, 0.5)",
          "min=d0; max=d100; minValue=d20; maxValue=d80; sliderSkew=d1; increment=d0.5; decimalplaces=i1; range=d100" },
        { "hrange", {}, "range(0, 1, 0.2:0.5:0.7)", "min=d0; max=d1; decimalplaces=i2; range=d1" },
        { "hrange", {}, "range(0, 1, 5:)", "min=d0; max=d1; minValue=d5; maxValue=d0; decimalplaces=i2; range=d1" },
        { "hslider", {}, "range(20, 20000, 1000, 0.5, 0.01)",
          "min=d20; max=d20000; value=d1000; sliderSkew=d0.5; increment=d0.0099999997764825821; decimalplaces=i2; range=d19980" },
        // Bounds at full precision, the value rounded through single precision.
        { "hslider", {}, "range(0.1, 0.7, 0.2)",
          "min=d0.10000000000000001; max=d0.69999999999999996; value=d0.20000000298023224; decimalplaces=i2; range=d0.59999999999999998" },
        // Stored as written, even where a host parameter could not use them.
        { "hslider", {}, "range(1, 0, 0.5, 0)", "min=d1; max=d0; value=d0.5; sliderSkew=d0; decimalplaces=i2; range=d-1" },
        { "hslider", {}, "range(5, 5, 5, -2, 1)", "min=d5; max=d5; value=d5; sliderSkew=d-2; increment=d1; decimalplaces=i0; range=d0" },
    });
}

TEST (WidgetLineGeometry, DecimalPlacesFollowTheIncrement)
{
    // Places are counted in the first ten characters as written: 0.12345678901 is cut to
    // 0.12345678 and gives 8, 00000000.25 gives 1. The trailing zero counts in 0.010, yet 1.0
    // gives 0. With an exponent the value decides: 1.25e1 is 12.5 and needs 1, while 1e-50 is too
    // small for single precision, becomes 0 and needs none.
    const std::pair<const char*, int> cases[] {
        { "0.01", 2 }, { "0.001", 3 }, { "0.25", 2 }, { "0.5", 1 }, { "1", 0 }, { "1.0", 0 }, { "0.010", 3 },
        { "0.12345678901", 8 }, { " 0.5 ", 1 }, { ".5", 1 }, { "abc", 0 }, { "00000000.25", 1 }, { "0000000000.5", 0 },
        // Written with an exponent: the places the value needs.
        { "1e-3", 3 }, { "1E-3", 3 }, { "-1e-3", 3 }, { "2.5e-3", 4 }, { "1.5e-3", 4 }, { "10e-3", 2 }, { "1e2", 0 },
        { "1.25e1", 1 }, { "1e-40", 40 }, { "1e-50", 0 },
    };

    // A fresh tree for each reading keeps an earlier result from hiding a property that was not
    // written. The increment is the fifth piece, after a skew of 1.
    const auto read = [] (const char* increment)
    {
        auto tree = makeWidget ("hslider");
        WidgetData::setCustomWidgetState (tree, juce::String ("range(0, 1, 0, 1, ") + increment + ")");
        return tree;
    };

    for (const auto& [increment, places] : cases)
    {
        // Read before the flush below takes effect. That guard ends with the loop body, so the
        // next increment again starts with subnormal numbers intact.
        const auto tree = read (increment);
        EXPECT_TRUE (describe (tree[ids::decimalplaces]) == "i" + juce::String (places))
            << "increment " << increment << " gives " << describe (tree[ids::decimalplaces]);

        // A thread that flushes subnormal numbers to zero (as audio code
        // often leaves it) reads the same increment and decimal places.
        const juce::ScopedNoDenormals flushToZero;
        // 1e-40 is the row at stake: it is subnormal in single precision, so flushing could turn
        // it into 0 and cost its 40 places.
        EXPECT_EQ (describeProperties (read (increment)), describeProperties (tree)) << "increment " << increment;
    }
}

TEST (WidgetLineGeometry, RangeAlongOneAxis)
{
    // Here the fourth piece goes straight into decimalplaces, as a floating-point number and 0
    // when missing, where range takes it as the skew. Two pieces write nothing.
    expectCases ({
        { "xypad", {}, "rangeX(0, 10, 5)", "minxX=d0; maxX=d10; valueX=d5; rangeX=d10; decimalplaces=d0" },
        { "xypad", {}, "rangeY(-1, 1, 0, 2)", "minY=d-1; maxY=d1; valueY=d0; rangeY=d2; decimalplaces=d2" },
        { "xypad", {}, "rangeX(0, 1)", "" },
        // Bounds and value at full precision, the span computed in single precision.
        { "xypad", {}, "rangeX(0.1, 0.7, 0.2)",
          "minxX=d0.10000000000000001; maxX=d0.69999999999999996; valueX=d0.20000000000000001; rangeX=d0.59999996423721313; decimalplaces=d0" },
        // The later item decides the shared decimal places.
        { "xypad", {}, "rangeX(0, 1, 0, 1) rangeY(0, 1, 0, 3)",
          "minxX=d0; maxX=d1; valueX=d0; rangeX=d1; decimalplaces=d3; minY=d0; maxY=d1; valueY=d0; rangeY=d1" },
    });

    juce::ValueTree tree ("widget");
    // Neither an unknown axis nor a capital letter matches an item name, so both calls must leave
    // the tree empty.
    WidgetData::setRange ({ "0", "1", "0.5" }, tree, "rangeZ");
    WidgetData::setRange ({ "0", "1", "0.5" }, tree, "Range");
    EXPECT_EQ (tree.getNumProperties(), 0);
}

TEST (WidgetLineGeometry, AmplitudeRange)
{
    const Presets tableDefaults { { "ampRange", array ({ -1, 1, -1, 0.01 }) } };

    // Three pieces overwrite the first three elements and the fourth keeps its 0.01, which is
    // copied to amprange_quantise; with no array beforehand there is no fourth element and no such
    // copy. Two pieces change nothing, so the elements stay integers.
    expectCases ({
        { "gentable", tableDefaults, "ampRange(-1, 1, 1)",
          "ampRange=[d-1, d1, d1, d0.01]; amprange_min=d-1; amprange_max=d1; amprange_tablenumber=d1; amprange_quantise=d0.01" },
        { "gentable", tableDefaults, "ampRange(0, 1)", "ampRange=[i-1, i1, i-1, d0.01]" },
        { "gentable", {}, "ampRange(0, 1, 2, 0.5)",
          "ampRange=[d0, d1, d2, d0.5]; amprange_min=d0; amprange_max=d1; amprange_tablenumber=d2; amprange_quantise=d0.5" },
        { "gentable", {}, "ampRange(0, 1, 2)", "ampRange=[d0, d1, d2]; amprange_min=d0; amprange_max=d1; amprange_tablenumber=d2" },
        // A present value that is no array of the four positions is replaced,
        // so the copies hold this line's numbers.
        { "table", { { "ampRange", 0 } }, "ampRange(0, 1, 2)",
          "ampRange=[d0, d1, d2]; amprange_min=d0; amprange_max=d1; amprange_tablenumber=d2" },
        // More pieces than the present array has elements extend it.
        { "gentable", { { "ampRange", array ({ -1, 1, -1 }) } }, "ampRange(0, 1, 2, 0.5)",
          "ampRange=[d0, d1, d2, d0.5]; amprange_min=d0; amprange_max=d1; amprange_tablenumber=d2; amprange_quantise=d0.5" },
    });
}

TEST (WidgetLineGeometry, ScrubberSampleRangeMinimumAndMaximum)
{
    // The sample position is cut to an integer, 64.9 to 64, and the table number stays floating
    // point. A gentable also gets them as separate properties, a soundfiler has the array alone.
    // An end missing from sampleRange is stored as -1, and min() still switches on its flag and
    // writes 0.
    expectCases ({
        { "gentable", {}, "scrubberPosition(512, 2)", "scrubberPosition=[i512, d2]; scrubberposition_sample=i512; scrubberposition_table=d2" },
        { "soundfiler", {}, "scrubberPosition(512, 2)", "scrubberPosition=[i512, d2]" },
        { "gentable", { { "scrubberposition_table", -1 } }, "scrubberPosition(64.9)",
          "scrubberposition_table=i-1; scrubberPosition=[i64]; scrubberposition_sample=i64" },
        { "soundfiler", {}, "sampleRange(100)", "startPos=d100; endPos=i-1" },
        { "soundfiler", {}, "sampleRange(100, 200)", "startPos=d100; endPos=d200" },
        { "hslider", {}, "min(0.1)", "minenabled=i1; min=d0.10000000149011612" },
        { "hslider", {}, "max(2) min()", "maxenabled=i1; max=d2; minenabled=i1; min=d0" },
    });
}
