/*
 * Supplies a ready-filled list of identifier spellings by passing one literal table to the
 * juce::StringArray base when an object is built. The class adds no state or methods of its own,
 * so a user reads, copies or sorts it as a plain StringArray. Length never grows from one entry to
 * the next, from 28 characters at the top down to three at the end, and a new spelling has to go
 * in by its length to keep that.
 */
#include "IdentifierStrings.h"

// Because the table falls in length, a spelling that contains a different one stands before it:
// `fontColour:1` (12 characters) before `fontColour` (10), `valueTextBoxBounds` (18) before
// `valueTextBox` (12). A scan in this order that stops at its first match therefore meets the
// longer one first. Entries of equal length, such as `colour` and `bounds`, need no order between
// them. Case counts, so `scrollbars` and `scrollBars` are two entries, as are the `fontColour` and
// `fontColor` spellings.
IdentifierStrings::IdentifierStrings()
    : juce::StringArray ({
        "mouseOverKeyOutlineThickness", "mouseDownKeyOutlineColour", "scrubberposition_sample",
        "doubleClickTogglesEdit", "scrubberposition_table", "highlightedTextColour", "highlightedItemColour",
        "tableBackgroundColour", "arrowBackgroundColour", "amprange_tablenumber", "textBoxOutlineColour",
        "trackerOutsideRadius", "trackerInsideRadius", "surrogatelinenumber", "ignoreLastOpenedDir",
        "mouseOverKeyColour", "keypressBaseOctave", "keySeparatorColour", "valueTextBoxBounds", "amprange_quantise",
        "currentNoteColour", "backgroundColour", "trackerThickness", "activeCellColour", "outlineThickness",
        "scrubberPosition", "titleBarGradient", "mouseInteraction", "whiteNoteColour", "blackNoteColour",
        "highlightColour", "tableGridColour", "trackerBgColour", "backgroundColor", "showStepNumbers",
        "markerThickness", "blackNoteLength", "blackNoteWidth", "blackNoteWidth", "numberOfClicks", "titleBarColour",
        "tableGridColor", "signalVariable", "protectedItems", "keyWidthScale", "overlayColour", "keyDownColour",
        "lineThickness", "outlineColour", "numberOfSteps", "textBoxColour", "trackerColour", "trackerRadius",
        "trackerCentre", "factoryFolder", "sliderBounds", "markerColour", "valueTextBox", "fontColour:1",
        "amprange_min", "amprange_max", "trackerColor", "refreshFiles", "tableNumbers", "identChannel",
        "fontColour:0", "macroStrings", "tableColour:", "meterColour:", "popupPostfix", "manufacturer",
        "valuePostfix", "presetIgnore", "opcode6Dir64", "trackerStart", "defaultValue", "showSrubber", "markerStart",
        "keyReleased", "orientation", "tableColour", "meterColour", "widgetArray", "arrowColour", "channelType",
        "sampleRange", "fontColor:0", "tableNumber", "displayType", "fontColor:1", "baseChannel", "popupPrefix",
        "automatable", "valuePrefix", "caretColour", "userFolder", "svgElement", "scrollbars", "automation",
        "autoUpdate", "matrixSize", "fontColour", "textColour", "updateRate", "gapMarkers", "guiRefresh",
        "tableColor", "radioGroup", "macroNames", "ballColour", "keyPressed", "scrollBars", "cellHeight",
        "moveBehind", "trackerEnd", "preCycles", "opcodeDir", "markerEnd", "menuColor", "cellWidth", "popupText",
        "textColor", "fontStyle", "fontColor", "filmstrip", "arraySize", "increment", "nameSpace", "rowPrefix",
        "colPrefix", "sidechain", "populate", "keyWidth", "pluginId", "fontSize", "imgDebug", "position", "colour:0",
        "colour:1", "typeface", "channels", "velocity", "ampRange", "cellData", "isparent", "latency", "color:0",
        "color:1", "caption", "textBox", "corners", "color:1", "middleC", "channel", "imgpath", "address", "imgFile",
        "visible", "latched", "reScale", "toFront", "guiMode", "openGL", "points", "bundle", "import", "bounds",
        "colour", "rangeY", "rangeX", "rotate", "active", "parent", "shape", "screw", "scale", "popup", "alpha",
        "items", "light", "color", "value", "range", "plant", "style", "align", "sort", "file", "wrap", "text",
        "crop", "name", "zoom", "size", "skew", "show", "kind", "fill", "mode", "min", "max", "pos", "bpm"
      })
{
}
