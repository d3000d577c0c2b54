/*
 * Gives each shared text one C++ constant, so that code which writes a widget's property, channel
 * or type word and code which reads it agree on the exact spelling. Properties are mostly
 * juce::Identifier, whose text is pooled once so that comparing two of them compares pointers; the
 * remaining names and the type words are juce::String and compare by characters. Each constant is
 * inline, so the whole program shares one object, built during static initialisation. A
 * namespace-scope object defined below an include of this header is initialised after them and may
 * use them.
 */
#pragma once

#include <juce_core/juce_core.h>

// Names shared by the whole plug-in: widget-tree properties, reserved channel
// names and widget type words. Every text is case-sensitive.
namespace VorristIdentifierIds
{
    // Widget-tree properties (a few texts serve as values or channel names:
    // `polling` is the default GUI mode, `currentWidgetChannel` a channel).
    inline const juce::Identifier active { "active" };
    // The C++ name is often just the text in lower case, but the tree knows only the text. A
    // property set through this constant is found under `activeCellColour`; a lookup with a
    // hand-typed `activecellcolour` makes a different Identifier and finds nothing.
    inline const juce::Identifier activecellcolour { "activeCellColour" };
    inline const juce::Identifier align { "align" };
    inline const juce::Identifier allowboundsupdate { "allowBoundsUpdate" };
    inline const juce::Identifier alpha { "alpha" };
    inline const juce::Identifier amprange { "ampRange" };
    // The four names with an underscore are lower case throughout, unlike `ampRange` above. They
    // are five independent properties: setting `ampRange` leaves `amprange_max` as it was unless
    // the code that sets it writes both.
    inline const juce::Identifier amprange_max { "amprange_max" };
    inline const juce::Identifier amprange_min { "amprange_min" };
    inline const juce::Identifier amprange_quantise { "amprange_quantise" };
    inline const juce::Identifier amprange_tablenumber { "amprange_tablenumber" };
    inline const juce::Identifier arraysize { "arraySize" };
    inline const juce::Identifier arrowbackgroundcolour { "arrowBackgroundColour" };
    inline const juce::Identifier arrowcolour { "arrowColour" };
    inline const juce::Identifier automatable { "automatable" };
    inline const juce::Identifier automation { "automation" };
    inline const juce::Identifier backgroundcolour { "backgroundColour" };
    inline const juce::Identifier ballcolour { "ballColour" };
    inline const juce::Identifier basechannel { "baseChannel" };
    inline const juce::Identifier blacknotecolour { "blackNoteColour" };
    inline const juce::Identifier blacknotelength { "blackNoteLength" };
    inline const juce::Identifier blacknotewidth { "blackNoteWidth" };
    // A property of its own beside `left`, `top`, `width` and `height` below. A ValueTree does not
    // tie properties together, so code that changes one form of a position has to write the other
    // itself if readers of both are to agree.
    inline const juce::Identifier bounds { "bounds" };
    inline const juce::Identifier bpm { "bpm" };
    inline const juce::Identifier bundle { "bundle" };
    inline const juce::Identifier caption { "caption" };
    inline const juce::Identifier caretcolour { "caretColour" };
    // The text is lower case here, while IdentifierStrings spells it `cellData`. As Identifiers
    // the two differ, so a property stored under one is not found under the other.
    inline const juce::Identifier celldata { "celldata" };
    // Also distinct from `xChannel` and `yChannel` near the end of the list, which hold their own
    // values under their own names.
    inline const juce::Identifier channel { "channel" };
    inline const juce::Identifier channeltype { "channelType" };
    inline const juce::Identifier child { "child" };
    // Property texts in this list use the `Colour` ending throughout. IdentifierStrings also holds
    // `Color` spellings, and those name no property here: a lookup of `fontColor` does not reach
    // what was stored through fontcolour.
    inline const juce::Identifier colour { "colour" };
    inline const juce::Identifier colprefix { "colPrefix" };
    inline const juce::Identifier comborange { "comborange" };
    inline const juce::Identifier containsClosingCurlyBracket { "containsClosingCurlyBracket" };
    inline const juce::Identifier containsOpeningCurlyBracket { "containsOpeningCurlyBracket" };
    inline const juce::Identifier corners { "corners" };
    // The crop rectangle is kept as four separate properties, height, width, x and y. The bare
    // word `crop`, which IdentifierStrings lists, is not the text of a constant here, so reading
    // the rectangle takes four lookups.
    inline const juce::Identifier cropheight { "cropHeight" };
    inline const juce::Identifier cropwidth { "cropWidth" };
    inline const juce::Identifier cropx { "cropX" };
    inline const juce::Identifier cropy { "cropY" };
    // Written in capitals like the reserved channel names further down, but held as a
    // juce::Identifier where those are juce::String. Code that needs the channel name as a String
    // takes it with toString().
    inline const juce::Identifier currentWidgetChannel { "CURRENT_WIDGET" };
    inline const juce::Identifier currentdir { "currentDir" };
    inline const juce::Identifier currenttext { "currentText" };
    inline const juce::Identifier decimalplaces { "decimalplaces" };
    // This C++ name keeps its capital, as do factoryFolder, svgElement, userFolder and openGL, so
    // the name of a constant cannot be derived from its text by lowering the case. Look a constant
    // up by its text instead.
    inline const juce::Identifier defaultValue { "defaultValue" };
    inline const juce::Identifier displaytype { "displayType" };
    inline const juce::Identifier doubleclicktogglesedit { "doubleClickTogglesEdit" };
    inline const juce::Identifier drawmode { "drawMode" };
    inline const juce::Identifier endpos { "endPos" };
    inline const juce::Identifier factoryFolder { "factoryFolder" };
    inline const juce::Identifier file { "file" };
    inline const juce::Identifier filetype { "fileType" };
    inline const juce::Identifier fill { "fill" };
    // The film strip's frames and image have a property each, and the two `filmStripRemoveFrom`
    // numbers have theirs. The single word `filmstrip` in IdentifierStrings matches none of these
    // texts.
    inline const juce::Identifier filmstripframes { "filmStripFrames" };
    inline const juce::Identifier filmstripimage { "filmStripImage" };
    inline const juce::Identifier filmStripRemoveFrom1 { "filmStripRemoveFrom1" };
    inline const juce::Identifier filmStripRemoveFrom2 { "filmStripRemoveFrom2" };
    inline const juce::Identifier fontcolour { "fontColour" };
    inline const juce::Identifier fontsize { "fontSize" };
    inline const juce::Identifier fontstyle { "fontStyle" };
    inline const juce::Identifier gapmarkers { "gapMarkers" };
    inline const juce::Identifier gradient { "gradient" };
    inline const juce::Identifier guimode { "guiMode" };
    inline const juce::Identifier guirefresh { "guiRefresh" };
    inline const juce::Identifier height { "height" };
    inline const juce::Identifier highlightcolour { "highlightColour" };
    inline const juce::Identifier highlighteditemcolour { "highlightedItemColour" };
    inline const juce::Identifier highlightedtextcolour { "highlightedTextColour" };
    inline const juce::Identifier identchannel { "identChannel" };
    // The three `identChannel` texts share a beginning but are separate properties. Compare the
    // whole Identifier; a test on the beginning of the text would take `identChannelArray` and
    // `identChannelMessage` for `identChannel`.
    inline const juce::Identifier identchannelarray { "identChannelArray" };
    inline const juce::Identifier identchannelmessage { "identChannelMessage" };
    // The C++ name is shorter than the text, which is `ignoreLastOpenedDir`. A search of the
    // sources for the text finds this definition but not the places that use the constant.
    inline const juce::Identifier ignorelastdir { "ignoreLastOpenedDir" };
    // The texts that begin with `img`, down to `imgsliderbg`, are lower case throughout.
    // IdentifierStrings has `imgDebug` and `imgFile` with a capital, which are other names to a
    // comparison that minds case.
    inline const juce::Identifier imgbuttonoff { "imgbuttonoff" };
    inline const juce::Identifier imgbuttonon { "imgbuttonon" };
    inline const juce::Identifier imgbuttonover { "imgbuttonover" };
    inline const juce::Identifier imgdebug { "imgdebug" };
    inline const juce::Identifier imggroupbox { "imggroupbox" };
    inline const juce::Identifier imgpath { "imgpath" };
    inline const juce::Identifier imgslider { "imgslider" };
    inline const juce::Identifier imgsliderbg { "imgsliderbg" };
    inline const juce::Identifier importfiles { "importfiles" };
    inline const juce::Identifier increment { "increment" };
    inline const juce::Identifier isparent { "isparent" };
    inline const juce::Identifier items { "items" };
    inline const juce::Identifier keydowncolour { "keyDownColour" };
    inline const juce::Identifier keypressbaseoctave { "keypressBaseOctave" };
    inline const juce::Identifier keypressed { "keyPressed" };
    inline const juce::Identifier keyreleased { "keyReleased" };
    inline const juce::Identifier keyseparatorcolour { "keySeparatorColour" };
    inline const juce::Identifier keywidth { "keyWidth" };
    inline const juce::Identifier keywidthscale { "keyWidthScale" };
    inline const juce::Identifier kind { "kind" };
    inline const juce::Identifier latched { "latched" };
    inline const juce::Identifier latency { "latency" };
    inline const juce::Identifier left { "left" };
    // Distinct from `surrogatelinenumber` further down, which is lower case throughout. The two
    // can hold different numbers on the same widget, and a write to one does not change the other.
    inline const juce::Identifier linenumber { "lineNumber" };
    inline const juce::Identifier linethickness { "lineThickness" };
    inline const juce::Identifier logger { "logger" };
    // Here and in `macrostrings` the text has no capital, while IdentifierStrings spells them
    // `macroNames` and `macroStrings`. Code that carries a name from one list to the other has to
    // allow for case.
    inline const juce::Identifier macronames { "macronames" };
    inline const juce::Identifier macrostrings { "macrostrings" };
    inline const juce::Identifier manufacturer { "manufacturer" };
    inline const juce::Identifier markercolour { "markerColour" };
    inline const juce::Identifier markerend { "markerEnd" };
    inline const juce::Identifier markerstart { "markerStart" };
    inline const juce::Identifier markerthickness { "markerThickness" };
    inline const juce::Identifier matrixcols { "matrixCols" };
    inline const juce::Identifier matrixrows { "matrixRows" };
    // `max` and `maxValue` are two properties, as are `min` and `minValue`. A range with both ends
    // therefore needs the matching pair: reading `min` with `maxValue` would mix two settings.
    inline const juce::Identifier max { "max" };
    // Lower case throughout, as is `minenabled`, although the neighbouring `maxValue` and
    // `minValue` have a capital.
    inline const juce::Identifier maxenabled { "maxenabled" };
    inline const juce::Identifier maxvalue { "maxValue" };
    inline const juce::Identifier maxx { "maxX" };
    inline const juce::Identifier maxy { "maxY" };
    inline const juce::Identifier menucolour { "menuColour" };
    inline const juce::Identifier metercolour { "meterColour" };
    inline const juce::Identifier middlec { "middleC" };
    inline const juce::Identifier midichan { "midichan" };
    inline const juce::Identifier midictrl { "midictrl" };
    inline const juce::Identifier min { "min" };
    inline const juce::Identifier minenabled { "minenabled" };
    inline const juce::Identifier minvalue { "minValue" };
    inline const juce::Identifier minx { "minxX" };
    inline const juce::Identifier miny { "minY" };
    inline const juce::Identifier mode { "mode" };
    inline const juce::Identifier mousedownkeyoutlinecolour { "mouseDownKeyOutlineColour" };
    inline const juce::Identifier mouseinteraction { "mouseInteraction" };
    inline const juce::Identifier mouseoverkeycolour { "mouseOverKeyColour" };
    inline const juce::Identifier movebehind { "moveBehind" };
    inline const juce::Identifier name { "name" };
    inline const juce::Identifier numberofclicks { "numberOfClicks" };
    inline const juce::Identifier oncolour { "onColour" };
    inline const juce::Identifier onfontcolour { "onFontColour" };
    inline const juce::Identifier opcode6dir64 { "opcode6Dir64" };
    inline const juce::Identifier opcodedir { "opcodeDir" };
    inline const juce::Identifier openGL { "openGL" };
    inline const juce::Identifier orientation { "orientation" };
    inline const juce::Identifier outlinecolour { "outlineColour" };
    inline const juce::Identifier outlinethickness { "outlineThickness" };
    inline const juce::Identifier overlaycolour { "overlayColour" };
    // The text is plain `parent`; the longer C++ name does not appear in the tree. `isparent` and
    // `parentDir` are further properties with their own values.
    inline const juce::Identifier parentcomponent { "parent" };
    inline const juce::Identifier parentdir { "parentDir" };
    inline const juce::Identifier pivotx { "pivotX" };
    inline const juce::Identifier pivoty { "pivotY" };
    inline const juce::Identifier plant { "plant" };
    inline const juce::Identifier points { "points" };
    inline const juce::Identifier polling { "polling" };
    inline const juce::Identifier populate { "populate" };
    inline const juce::Identifier popup { "popup" };
    inline const juce::Identifier popuppostfix { "popupPostfix" };
    inline const juce::Identifier popupprefix { "popupPrefix" };
    inline const juce::Identifier popuptext { "popupText" };
    // `pos` and `position` are separate properties, and neither stands in for the other in a
    // lookup. `startPos` and `endPos` are separate again.
    inline const juce::Identifier pos { "pos" };
    inline const juce::Identifier position { "position" };
    inline const juce::Identifier precycles { "preCycles" };
    inline const juce::Identifier presetignore { "presetIgnore" };
    inline const juce::Identifier presetnameastext { "presetNameAsText" };
    inline const juce::Identifier protecteditems { "protectedItems" };
    inline const juce::Identifier radiogroup { "radioGroup" };
    // One range has this property, while `rangeX` and `rangeY` keep the ranges of two axes apart.
    // Setting `range` does not fill in the other two.
    inline const juce::Identifier range { "range" };
    inline const juce::Identifier rangex { "rangeX" };
    inline const juce::Identifier rangey { "rangeY" };
    inline const juce::Identifier readonly { "readOnly" };
    inline const juce::Identifier refreshfiles { "refreshFiles" };
    inline const juce::Identifier resize { "resize" };
    inline const juce::Identifier resizemode { "resizeMode" };
    inline const juce::Identifier rotate { "rotate" };
    inline const juce::Identifier rowprefix { "rowPrefix" };
    inline const juce::Identifier scalex { "scaleX" };
    inline const juce::Identifier scaley { "scaleY" };
    // The `b` is small. IdentifierStrings lists `scrollBars` as well, which makes a different
    // Identifier, so a property stored under that spelling would be missed by a lookup through
    // this constant.
    inline const juce::Identifier scrollbars { "scrollbars" };
    inline const juce::Identifier scrubberposition { "scrubberPosition" };
    // The two names with an underscore have a small `p`, while `scrubberPosition` above has a
    // capital one. Joining `scrubberPosition` and `_sample` at run time would therefore give a
    // name that no constant here has.
    inline const juce::Identifier scrubberposition_sample { "scrubberposition_sample" };
    inline const juce::Identifier scrubberposition_table { "scrubberposition_table" };
    inline const juce::Identifier shape { "shape" };
    inline const juce::Identifier showscrubber { "showScrubber" };
    inline const juce::Identifier sidechain { "sidechain" };
    inline const juce::Identifier signalvariable { "signalVariable" };
    inline const juce::Identifier size { "size" };
    // `skew` and `sliderSkew` are stored apart, so code that reads one does not see a value
    // written to the other.
    inline const juce::Identifier skew { "skew" };
    inline const juce::Identifier sliderbounds { "sliderBounds" };
    inline const juce::Identifier sliderskew { "sliderSkew" };
    inline const juce::Identifier sort { "sort" };
    inline const juce::Identifier stack { "stack" };
    inline const juce::Identifier startpos { "startPos" };
    inline const juce::Identifier style { "style" };
    inline const juce::Identifier surrogatelinenumber { "surrogatelinenumber" };
    inline const juce::Identifier svgElement { "svgElement" };
    inline const juce::Identifier tablebackgroundcolour { "tableBackgroundColour" };
    inline const juce::Identifier tablecolour { "tableColour" };
    inline const juce::Identifier tableconfig { "tableConfig" };
    inline const juce::Identifier tablegridcolour { "tableGridColour" };
    inline const juce::Identifier tablenumber { "tableNumber" };
    inline const juce::Identifier text { "text" };
    inline const juce::Identifier textboxcolour { "textBoxColour" };
    inline const juce::Identifier textboxoutlinecolour { "textBoxOutlineColour" };
    inline const juce::Identifier textcolour { "textColour" };
    inline const juce::Identifier titlebarcolour { "titleBarColour" };
    inline const juce::Identifier titlebargradient { "titleBarGradient" };
    inline const juce::Identifier tofront { "toFront" };
    inline const juce::Identifier top { "top" };
    // The text spells out `trackerBackgroundColour`, unlike the C++ name. IdentifierStrings has
    // the short form `trackerBgColour`, which as an Identifier is not equal to this one.
    inline const juce::Identifier trackerbgcolour { "trackerBackgroundColour" };
    inline const juce::Identifier trackercentre { "trackerCentre" };
    inline const juce::Identifier trackercolour { "trackerColour" };
    inline const juce::Identifier trackerend { "trackerEnd" };
    inline const juce::Identifier trackerinsideradius { "trackerInsideRadius" };
    inline const juce::Identifier trackeroutsideradius { "trackerOutsideRadius" };
    inline const juce::Identifier trackerstart { "trackerStart" };
    inline const juce::Identifier trackerthickness { "trackerThickness" };
    inline const juce::Identifier type { "type" };
    inline const juce::Identifier typeface { "typeface" };
    inline const juce::Identifier update { "update" };
    inline const juce::Identifier userFolder { "userFolder" };
    inline const juce::Identifier value { "value" };
    inline const juce::Identifier valuepostfix { "valuePostfix" };
    inline const juce::Identifier valueprefix { "valuePrefix" };
    // Holds a value apart from `valueTextBoxBounds`, whose text begins with the same twelve
    // characters. Equality of the whole text keeps them apart; a prefix test would not.
    inline const juce::Identifier valuetextbox { "valueTextBox" };
    inline const juce::Identifier valuetextboxbounds { "valueTextBoxBounds" };
    inline const juce::Identifier valuex { "valueX" };
    inline const juce::Identifier valuey { "valueY" };
    inline const juce::Identifier velocity { "velocity" };
    inline const juce::Identifier visible { "visible" };
    inline const juce::Identifier whitenotecolour { "whiteNoteColour" };
    inline const juce::Identifier widgetarray { "widgetArray" };
    inline const juce::Identifier width { "width" };
    inline const juce::Identifier wrap { "wrap" };
    inline const juce::Identifier xchannel { "xChannel" };
    // The text has no capitals, unlike `xChannel` and `yChannel` around it.
    inline const juce::Identifier xyautoindex { "xyautoindex" };
    inline const juce::Identifier ychannel { "yChannel" };
    inline const juce::Identifier zoom { "zoom" };

    // Text constants: property names that are not identifiers above, and
    // reserved Csound channel names.
    inline const juce::String csdfile { "csdfile" };
    // `namespace` is a C++ keyword and cannot name a variable, hence the different C++ name. This
    // and the next texts are juce::String: where a ValueTree call wants an Identifier, JUCE
    // converts them and looks the text up in its string pool at each call, so a tight loop does
    // better to keep an Identifier of its own.
    inline const juce::String nsp { "namespace" };
    inline const juce::String cellheight { "cellHeight" };
    inline const juce::String cellwidth { "cellWidth" };
    inline const juce::String numberofsteps { "numberOfSteps" };
    inline const juce::String showstepnumbers { "showStepNumbers" };
    // Lower case throughout, while `cellHeight` and its neighbours above have capitals.
    // IdentifierStrings has `updateRate`, which does not compare equal to this text.
    inline const juce::String updaterate { "updaterate" };
    // From here to the end of the namespace the texts are channel names in capitals. The C++ name
    // hostbpm is also the spelling of a type word in VorristWidgetTypes::hostData, but the texts
    // differ: the channel is `HOST_BPM`, the widget word `hostbpm`. The same holds for hostppqpos.
    inline const juce::String hostbpm { "HOST_BPM" };
    inline const juce::String hostppqpos { "HOST_PPQ_POS" };
    inline const juce::String isplaying { "IS_PLAYING" };
    inline const juce::String isrecording { "IS_RECORDING" };
    // Two channels carry the time, this one in samples and the next in seconds. A reader has to
    // pick the name that fits its unit, because the names are all that tell the two values apart.
    inline const juce::String timeinsamples { "TIME_IN_SAMPLES" };
    inline const juce::String timeinseconds { "TIME_IN_SECONDS" };
    inline const juce::String timeSigNum { "TIME_SIG_NUM" };
    inline const juce::String timeSigDenom { "TIME_SIG_DENOM" };
    inline const juce::String mousex { "MOUSE_X" };
    inline const juce::String mousey { "MOUSE_Y" };
    inline const juce::String mousedownleft { "MOUSE_DOWN_LEFT" };
    inline const juce::String mousedownlmiddle { "MOUSE_DOWN_MIDDLE" };
    inline const juce::String mousedownright { "MOUSE_DOWN_RIGHT" };
    // `MOUSEWHEEL` is one word here, whereas `MOUSE_DOWN_LEFT` and the other mouse channels put an
    // underscore after `MOUSE`. An orchestra that asks for `MOUSE_WHEEL_DELTA_X` names another
    // channel.
    inline const juce::String mousewheeldeltax { "MOUSEWHEEL_DELTA_X" };
    inline const juce::String mousewheeldeltay { "MOUSEWHEEL_DELTA_Y" };
    inline const juce::String lastFileDropped { "LAST_FILE_DROPPED" };
    inline const juce::String lastTextDropped { "LAST_TEXT_DROPPED" };
}

// The type words that start a widget line.
namespace VorristWidgetTypes
{
    // Each word down to `xypad` is written twice, here and in the list `all` below, which repeats
    // the literals instead of using the constants. A new type needs both entries: with the
    // constant alone, all.contains() gives false for it; with the list entry alone, code has no
    // constant to compare with.
    inline const juce::String button { "button" };
    inline const juce::String checkbox { "checkbox" };
    inline const juce::String combobox { "combobox" };
    inline const juce::String csoundoutput { "csoundoutput" };
    inline const juce::String cvinput { "cvinput" };
    inline const juce::String cvoutput { "cvoutput" };
    inline const juce::String directorylist { "directorylist" };
    inline const juce::String encoder { "encoder" };
    inline const juce::String eventsequencer { "eventsequencer" };
    inline const juce::String fftdisplay { "fftdisplay" };
    inline const juce::String filebutton { "filebutton" };
    inline const juce::String form { "form" };
    inline const juce::String gentable { "gentable" };
    inline const juce::String groupbox { "groupbox" };
    inline const juce::String hmeter { "hmeter" };
    inline const juce::String hrange { "hrange" };
    // `hslider` is the beginning of `hslider2` and `hslider3`, so a type has to be compared as a
    // whole word. For a `hslider2` line, startsWith (hslider) is true while == hslider is false;
    // the order of such prefix tests would decide which widget is chosen.
    inline const juce::String hslider { "hslider" };
    inline const juce::String hslider2 { "hslider2" };
    inline const juce::String hslider3 { "hslider3" };
    inline const juce::String image { "image" };
    inline const juce::String infobutton { "infobutton" };
    inline const juce::String json { "json" };
    // Also the beginning of `keyboarddisplay`, so the same need for a whole-word comparison
    // applies.
    inline const juce::String keyboard { "keyboard" };
    inline const juce::String keyboarddisplay { "keyboarddisplay" };
    inline const juce::String label { "label" };
    inline const juce::String light { "light" };
    inline const juce::String line { "line" };
    inline const juce::String listbox { "listbox" };
    inline const juce::String loadbutton { "loadbutton" };
    inline const juce::String nslider { "nslider" };
    inline const juce::String optionbutton { "optionbutton" };
    inline const juce::String oscserver { "oscserver" };
    inline const juce::String path { "path" };
    inline const juce::String popupmenu { "popupmenu" };
    inline const juce::String presetbutton { "presetbutton" };
    inline const juce::String rslider { "rslider" };
    inline const juce::String screw { "screw" };
    inline const juce::String signaldisplay { "signaldisplay" };
    inline const juce::String soundfiler { "soundfiler" };
    inline const juce::String sourcebutton { "sourcebutton" };
    inline const juce::String table { "table" };
    inline const juce::String textbox { "textbox" };
    inline const juce::String texteditor { "texteditor" };
    inline const juce::String vmeter { "vmeter" };
    inline const juce::String vrange { "vrange" };
    // As with the horizontal sliders, `vslider2` and `vslider3` begin with this word and are types
    // in their own right.
    inline const juce::String vslider { "vslider" };
    inline const juce::String vslider2 { "vslider2" };
    inline const juce::String vslider3 { "vslider3" };
    inline const juce::String xypad { "xypad" };

    // Every type word above, in alphabetical order.
    inline const juce::StringArray all {
        "button", "checkbox", "combobox", "csoundoutput", "cvinput", "cvoutput",
        "directorylist", "encoder", "eventsequencer", "fftdisplay", "filebutton", "form",
        "gentable", "groupbox", "hmeter", "hrange", "hslider", "hslider2",
        "hslider3", "image", "infobutton", "json", "keyboard", "keyboarddisplay",
        "label", "light", "line", "listbox", "loadbutton", "nslider",
        "optionbutton", "oscserver", "path", "popupmenu", "presetbutton", "rslider",
        "screw", "signaldisplay", "soundfiler", "sourcebutton", "table", "textbox",
        "texteditor", "vmeter", "vrange", "vslider", "vslider2", "vslider3",
        "xypad"
    };

    // Type words the widget-line entry knows beyond those above: the stepper
    // and the host-data widgets.
    inline const juce::String stepper { "stepper" };
    // These five words and `stepper` are left out of `all`, so a check for every known type has to
    // ask all three: all.contains ("hosttime") is false, hostData.contains ("hosttime") is true.
    // The default StringArray lookup minds case, so the channel name `HOST_BPM` is not found here
    // although `hostbpm` is.
    inline const juce::StringArray hostData { "hostbpm", "hostppqpos", "hostplaying", "hostrecording", "hosttime" };
}
