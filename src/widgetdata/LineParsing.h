#pragma once

// Internal to src/widgetdata: the item record the widget-line handlers
// receive, the argument terms and conversions they share (with the
// accessors and the code writer, which must read lines as the parser does),
// and the handlers of each concern file.

#include "WidgetData.h"

#include <string>
#include <vector>

namespace LineParsing
{
    // State of one setCustomWidgetState call, shared by its items.
    struct CallState
    {
        // Sub-menu groups: the item list the call's first group found, and
        // the call's groups so far, each its title entry and its items.
        bool subMenuGroupSeen = false;
        juce::Array<juce::var> listBeforeGroups;
        std::vector<juce::Array<juce::var>> groups;
    };

    // One item of a widget line as a handler sees it.
    struct Item
    {
        juce::ValueTree tree;
        juce::String identifier;      // item name cut after its first colon (kept whole on svgElement lines)
        juce::String itemName;        // item name with blanks removed
        juce::StringArray arguments;  // argument text split at every comma, pieces untrimmed
        juce::String argumentText;    // arguments without double quotes
        juce::String rawArgumentText; // arguments as written
        CallState& call;
    };

    using Handler = void (*) (const Item&);

    //==========================================================================
    // Argument terms and conversions (LineParsingTerms.cpp).

    // Piece `index` of the list, or the empty string beyond its end.
    juce::String piece (const juce::StringArray& arguments, int index);

    // The first piece, trimmed.
    juce::String asText (const juce::StringArray& arguments);

    // The trimmed text's leading number, rounded through single precision.
    double asNumber (const juce::String& text);

    // The trimmed text's leading number at full precision. Numbers beyond the
    // largest float are clamped to it, and "nan" reads as 0, with a warning.
    double asFullPrecisionNumber (const juce::String& text);

    // The value rounded to single precision, clamped to the largest float;
    // the same in every thread, whatever its flush-to-zero mode.
    double toSingle (double value);

    // Leading white space, optional sign, decimal digits; 0 without digits.
    // Values outside the int range are clamped to it.
    int asInteger (const juce::String& text);

    // The shortest decimal that reads back as the finite value's magnitude:
    // its significant digits without sign or point, and the power of ten of
    // the first digit (0.0025 gives "25" and -3, 150.0 "15" and 2). A value
    // that is not finite gives no digits.
    struct ShortestDecimal
    {
        std::string digits;
        int exponent = 0;
    };

    ShortestDecimal shortestDecimal (double value);

    // The shortest decimal that the parser's single-precision reading gives
    // back as the value's float (toSingle), subnormal floats included,
    // whatever the thread's flush-to-zero mode.
    ShortestDecimal shortestSingleDecimal (double value);

    // The value as an int by the framework's rule (doubles truncate toward
    // zero), with doubles beyond the int range clamped to it and NaN read as
    // 0 instead of converted with undefined behaviour.
    int toInt (const juce::var& value);

    // The strings as an array value.
    juce::var toArray (const juce::StringArray& strings);

    // The elements as an array value, or the void value when there are none.
    juce::var toArrayOrVoid (const juce::StringArray& strings);
    juce::var toArrayOrVoid (const juce::Array<juce::var>& elements);

    // An array's elements, or a single value as a list of one; void gives none.
    juce::Array<juce::var> asList (const juce::var& value);

    //==========================================================================
    // Reports (WidgetDataLog.cpp).

    // The parser's only report of input it had to cut: to the thread's log
    // sink (WidgetData::ScopedLogSink) or the framework's logger.
    void logMessage (const juce::String& message);

    // While one lives on a thread, logMessage writes nothing on that thread:
    // the code writer reads its caller's line again and again, and the caller
    // has heard about that line's faults already. The code writer's own
    // warnings go to WidgetData::ScopedLogSink::deliver.
    struct QuietLog
    {
        QuietLog();
        ~QuietLog();

        QuietLog (const QuietLog&) = delete;
        QuietLog& operator= (const QuietLog&) = delete;
    };

    //==========================================================================
    // Cutting a line (WidgetData.cpp).

    // Where the line's comment starts: its first ";" outside double quotes, or
    // -1 without one. A line holding "svgElement" or "populate" has no comment
    // (markup and file filters use semicolons). The code writer keeps the
    // comment of a line it edits by the same rule.
    int findCommentStart (const juce::String& line);

    // One piece of an item text: the bytes from `begin` up to the ")" that
    // ends it at `end`, or up to the end of the text.
    struct PieceSpan
    {
        size_t begin;
        size_t end;
    };

    // Cuts UTF-8 item text into pieces at every ")" outside double quotes; an
    // svgElement item whose markup opens with a quote runs to its own end. An
    // unclosed quote runs to the end of the text. Empty pieces count. The code
    // writer cuts lines the same way, so both read the same items.
    std::vector<PieceSpan> findPieces (const std::string& text, bool& unclosedQuote);

    //==========================================================================
    // Rules by widget type, shared with the code writer.

    // Words that may start a widget line (WidgetData.cpp).
    bool isTypeWord (const juce::String& word);

    // Check boxes and buttons: "colour" names their on colour, and imgFile
    // chooses among their on, off and over images (WidgetDataColourMethods.cpp).
    bool isTwoStateType (const juce::String& type);

    // The image property an imgFile item writes on a widget of the type,
    // chosen by the item's first argument; nullptr for types without images
    // (WidgetDataFileMethods.cpp).
    const juce::Identifier* imagePropertyFor (const juce::String& type, const juce::String& kind);

    //==========================================================================
    // Handlers by concern.

    // Plain values (WidgetData.cpp).
    void handleTextFamily (const Item&);
    void handleNumberFamily (const Item&);
    void handleIntegerFamily (const Item&);

    // Geometry and ranges (WidgetDataGeometryMethods.cpp).
    void handleBounds (const Item&);
    void handlePosition (const Item&);
    void handleSize (const Item&);
    void handleCrop (const Item&);
    void handleRotation (const Item&);
    void handleShape (const Item&);
    void handleBoxBounds (const Item&);
    void handleFontStyle (const Item&);
    void handleRange (const Item&);
    void handleAmpRange (const Item&);
    void handleScrubberPosition (const Item&);
    void handleSampleRange (const Item&);
    void handleMinimum (const Item&);
    void handleMaximum (const Item&);

    // Channels, item texts and tables (WidgetDataChannelMethods.cpp).
    void handleChannels (const Item&);
    void handleItemList (const Item&);
    void handleSubMenuGroup (const Item&);
    void handleTableList (const Item&);

    // Colours (WidgetDataColourMethods.cpp).
    void handleColourBlock (const Item&);
    void handleNamedColour (const Item&);
    void handleTableColours (const Item&);
    void handleMeterColours (const Item&);

    // Prefixes, folders, files and images (WidgetDataFileMethods.cpp).
    void handleValuePrefix (const Item&);
    void handlePopupPrefix (const Item&);
    void handleFolderList (const Item&);
    void handlePopulate (const Item&);
    void handleFilmStrip (const Item&);
    void handleImageFile (const Item&);
    void handleImport (const Item&);
    void handleBundle (const Item&);
    void handleSvgElement (const Item&);

    // Matrices, lists, flags and scales (WidgetDataMatrixMethods.cpp).
    void handlePrefixList (const Item&);
    void handleMatrixSize (const Item&);
    void handleCellData (const Item&);
    void handleStringList (const Item&);
    void handleIntegerList (const Item&);
    void handleFlag (const Item&);
    void handleScalePair (const Item&);
}
