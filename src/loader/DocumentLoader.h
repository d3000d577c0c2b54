#pragma once

#include "MacroTable.h"
#include "PlantScriptThread.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

// One imported plant: its namespace and name, its Csound code and its widget lines.
struct PlantImportStruct
{
    juce::String plantNamespace;
    juce::String plantName;
    juce::String csoundCode;
    juce::StringArray widgetLines;
};

// Reads a document's text into what the processor runs on: its widget trees
// and form settings, and, when its form imports files, the merged text that
// Csound compiles in place of the document. It reads the import files and
// typefaces the document names and runs its plant scripts; it knows nothing
// of engines, host parameters or editors. One object keeps the state of its
// latest load (macros, plants, line offsets) until the next one starts.
class DocumentLoader
{
public:
    // Where the loader's own messages go (refused imports, overlong macro
    // references, script errors ...), as they arise. The framework's logger
    // when none is given.
    using Log = std::function<void (const juce::String& message)>;

    explicit DocumentLoader (Log log = {});

    // What the form lines ask of the processor.
    struct FormSettings
    {
        // From the widget section's form widgets, the last one winning;
        // `seen` is false when the section has none.
        bool seen = false;
        int guiMode = 1; // 0 "queue", 1 "polling", 2 any other word
        int refreshRate = 128;
        int preCycles = 0;
        bool wantsLog = false;

        // From every form line of the document: whether one asks for
        // automatic updates, and whether one was met at all. The typeface of
        // the last form line (null when it names none or no readable font
        // file), and the last font file read on the way (empty for none).
        bool autoUpdate = false;
        bool formLineMet = false;
        juce::Typeface::Ptr typeface;
        juce::String typefaceFile;
    };

    // The widget section read: one child per widget, in document order.
    struct WidgetSection
    {
        juce::ValueTree widgets { "WidgetData" };
        FormSettings form;
    };

    // A whole load.
    struct Result
    {
        WidgetSection section;

        // Whether a form line names import files (whether or not they could
        // be read). Then mergedText is the document with its imports and
        // plant code, the code escapes turned back, lines joined by "\n";
        // mergedSize is its size once written with "\r\n" line ends.
        bool importsFiles = false;
        juce::String mergedText;
        juce::int64 mergedSize = 0;

        // What the widget-line parser warned of, each warning once and at
        // most maxLineWarnings of them; furtherWarnings counts the rest.
        juce::StringArray warnings;
        int furtherWarnings = 0;
    };

    // Loads the text of a document: the screen size from its last form
    // line, its imports and plants, then its widget section. Relative names
    // (imports, typefaces) resolve in the document's folder, and every
    // widget records the document's path. Starts from a clean per-load
    // state.
    Result load (const juce::File& document, const juce::String& text);

    // The steps of a load, on the lines of `document`.

    // Collects the #define macros of all lines, and the screen-size macros,
    // into macroText, macroNames and macroStrings. Macros of earlier calls
    // are forgotten.
    void getMacros (const juce::StringArray& lines);

    // Replaces the whole macro references of one widget line in place and
    // removes references to macros that do not exist. What the expansions
    // after one getMacros add in all is bounded (macroExpansion): past that
    // bound no further line is expanded, and that is logged. A reference
    // longer than maxMacroReferenceLength is no reference.
    void expandMacroText (juce::String& line);

    // Reads the files that form lines import, resolved in the document's
    // folder: plant files become importedPlants (their Csound code goes
    // below "<CsInstruments>"), other files are inserted as lines after the
    // form line. Each file is read at most once per call, at most
    // maxImportDepth plain files deep; names that leave the document's
    // folder are refused. Ends with insertPlantCode. True when a form line
    // names import files, whether or not they could be read.
    bool addImportFiles (juce::StringArray& lines);

    // Puts the widget lines of the matching plants in front of every plant
    // instance of the widget section, fitted into the instance's bounds,
    // with the instance's first channel in front of their channels.
    void insertPlantCode (juce::StringArray& lines);

    // Runs a plant's script for at most scriptTimeLimit (and within
    // PlantScriptThread's memory bound and scriptStackGuardDepth of stack)
    // and appends what it hands to Vorrist.print to the plant's widget
    // lines, also when the script fails; a failure is logged and handed to
    // scriptErrorHandler.
    void generateVorristCodeFromJS (PlantImportStruct& plant, const juce::String& script);

    // Reads the widget section into a new tree: pass 1 takes the automatic
    // update and typeface from every form line, pass 2 builds the widgets
    // from the first line up to "</Vorrist>" (parents, line numbers, widget
    // arrays) and the form settings of the section's form widgets.
    WidgetSection parseCsdFile (const juce::StringArray& lines);

    // The widget tree of a form line, read as every widget line is read; an
    // invalid tree for any other line. A form line holds its type word as
    // written, so lines without it are passed over unparsed.
    static juce::ValueTree readFormLine (const juce::String& line);

    // Writes a message to the loader's log.
    void logMessage (const juce::String& message) const;

    //==========================================================================
    // How much the expansions after one getMacros may still add: the larger
    // of minimum and factor times the size of the lines getMacros read.
    struct MacroExpansion
    {
        static constexpr juce::int64 minimum = 16 * 1024 * 1024;
        static constexpr juce::int64 factor = 64;

        juce::int64 limit = minimum;
        juce::int64 left = limit;
        bool stopped = false;
    };

    static constexpr size_t maxMacroReferenceLength = 256;
    static constexpr int maxImportDepth = 16;

    // The most distinct warnings about widget lines that one load keeps.
    static constexpr int maxLineWarnings = 1000;

    // The most widgets that the widget arrays of one document add in all.
    static constexpr int maxWidgetArrayElements = 16384;
    static constexpr int maxScriptLines = 4096;

    // Settings of the plant scripts: their time and stack limits, and who is
    // told of a failed one besides the log (nobody when empty).
    juce::RelativeTime scriptTimeLimit = juce::RelativeTime::seconds (5.0);
    size_t scriptStackGuardDepth = PlantScriptThread::guardDepth;
    std::function<void (const juce::String& message)> scriptErrorHandler;

    //==========================================================================
    // The state of the latest load.

    // The document being loaded: imports and typefaces resolve in its
    // folder, and every widget records its path.
    juce::File document;

    // The last form line's size, for the screen-size macros.
    int screenWidth = 0;
    int screenHeight = 0;

    // Lines added by plant insertion, subtracted from line indices.
    int lineNumberOffset = 0;

    // The widget macros: name to text, and the names and texts every widget
    // tree gets a copy of.
    MacroTable macroText;
    juce::var macroNames;
    juce::var macroStrings;
    MacroExpansion macroExpansion;

    juce::Array<PlantImportStruct> importedPlants;

    // Widget lines the running plant script printed.
    juce::StringArray scriptWidgetLines;

private:
    // The object that plant scripts see as "Vorrist".
    class VorristJavaClass;

    Log log;
};
