// Imports and plants: files named by form lines, plant records, their
// instances in the widget section and their scripts.

#include "DocumentLoader.h"

#include "BoundedFile.h"
#include "FileUtilities.h"
#include "WidgetData.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
namespace ids = VorristIdentifierIds;
using W = WidgetData;

const juce::Identifier namespaceId { ids::nsp };
const juce::String instrumentsTag { "<CsInstruments>" };

// Lines strictly between these tag lines hold code, which the plant file
// does not escape for XML; it is escaped before the file is parsed.
bool opensCode (const juce::String& line)
{
    return line == "<vorristcodescript>" || line == "<csoundcode>";
}

bool closesCode (const juce::String& line)
{
    return line == "</vorristcodescript>" || line == "</csoundcode>";
}

// "$quote;" is ours: the readers of the code turn it back.
juce::String escapeCode (const juce::String& line)
{
    auto escaped = line;

    for (const auto& [character, escape] : { std::pair { "&", "&amp;" }, { "<", "&lt;" }, { ">", "&gt;" },
                                              { "\"", "$quote;" }, { "'", "&apos;" } })
        escaped = FileUtilities::replaceAll (escaped, character, escape);

    return escaped;
}

juce::String escapeCodeSections (const juce::StringArray& raw)
{
    auto escaped = raw;
    bool inCode = false;

    for (int k = 0; k < escaped.size() - 1; ++k)
    {
        if (inCode)
            escaped.set (k, escapeCode (escaped[k]));

        if (opensCode (escaped[k]))
            inCode = true;
        else if (closesCode (escaped[k + 1]))
            inCode = false;
    }

    return escaped.joinIntoString ("\n");
}

// Whether an import name stays inside the document's folder tree: relative,
// and without a ".." step.
bool staysInsideFolder (const juce::String& name)
{
    if (juce::File::isAbsolutePath (name) || name.startsWithChar ('~'))
        return false;

    juce::StringArray steps;
    steps.addTokens (name, "/\\", "");
    return ! steps.contains ("..");
}

// The lines of the document, each with the number of plain imports it came
// through (0 for the document's own lines), changed together, and the
// plants the imports bring.
struct ImportState
{
    juce::StringArray& lines;
    std::vector<int> depths;
    juce::StringArray importedFiles;
    juce::Array<PlantImportStruct>& plants;

    void insert (int index, const juce::StringArray& newLines, int depth)
    {
        lines.strings.insertArray (index, newLines.begin(), newLines.size());
        depths.insert (depths.begin() + index, static_cast<size_t> (newLines.size()), depth);
    }
};

float scaleFactor (float instanceSize, float plantSize)
{
    if (instanceSize == 0.0f || plantSize == 0.0f)
        return 1.0f;

    const auto factor = instanceSize / plantSize;
    return std::isfinite (factor) ? factor : 1.0f;
}
} // namespace

//==============================================================================
// The object a plant script calls as "Vorrist". Its print adds widget lines
// to the loader's scriptWidgetLines; past maxScriptLines it stops the
// script instead.
class DocumentLoader::VorristJavaClass : public juce::DynamicObject
{
public:
    VorristJavaClass (DocumentLoader& owner, juce::JavascriptEngine& runningEngine)
        : loader (&owner), engine (&runningEngine)
    {
        setMethod ("print", print);
    }

    static juce::var print (const juce::var::NativeFunctionArgs& args)
    {
        if (args.numArguments < 1)
            return juce::var::undefined();

        auto* self = dynamic_cast<VorristJavaClass*> (args.thisObject.getDynamicObject());

        if (self == nullptr || self->loader == nullptr)
            return juce::var::undefined();

        if (self->loader->scriptWidgetLines.size() >= maxScriptLines)
        {
            self->tooManyLines = true;
            self->engine->stop();
            return juce::var::undefined();
        }

        self->loader->scriptWidgetLines.add (args.arguments[0].toString());
        return juce::var::undefined();
    }

    DocumentLoader* loader = nullptr;
    juce::JavascriptEngine* engine = nullptr;
    bool tooManyLines = false;
};

//==============================================================================
namespace
{
// Reads one import file into the document's lines or into a plant record.
// insertAt is the line after the importing form line; it moves when lines
// are inserted above it.
void importFile (DocumentLoader& loader, const juce::File& file, ImportState& state, int& insertAt, int depth)
{
    juce::String reason;
    const auto fileText = BoundedFile::readText (file, BoundedFile::textCap, reason);

    if (! fileText.has_value())
    {
        loader.logMessage ("Could not import a file: " + reason);
        return;
    }

    juce::StringArray raw;
    raw.addLines (*fileText);

    const auto text = escapeCodeSections (raw);

    // The framework's XML reader expands declared entities without a bound,
    // and one that names itself never ends. Plant files need none.
    if (text.containsIgnoreCase ("<!ENTITY"))
    {
        loader.logMessage ("The import file " + file.getFullPathName() + " declares XML entities; ignored");
        return;
    }

    // The framework's XML reader recurses once per level of nesting.
    if (BoundedFile::nestsXmlTooDeeply (text))
    {
        loader.logMessage ("The import file " + file.getFullPathName() + " nests XML elements more than "
                              + juce::String (BoundedFile::maxXmlDepth) + " levels deep; ignored");
        return;
    }

    const auto root = juce::parseXML (text);

    if (root == nullptr)
    {
        // Not XML: widget lines, read next as lines of the document.
        auto inserted = raw;
        inserted.add ({});
        state.insert (insertAt, inserted, depth);
        return;
    }

    if (! root->getTagName().equalsIgnoreCase ("plant"))
    {
        loader.logMessage ("The import file " + file.getFullPathName() + " is XML but not a plant; ignored");
        return;
    }

    PlantImportStruct plant;

    for (auto* child : root->getChildIterator())
    {
        const auto tag = child->getTagName();

        if (tag == "namespace")
            plant.plantNamespace = child->getAllSubText();
        else if (tag == "name")
            plant.plantName = child->getAllSubText();
        else if (tag == "csoundcode")
            plant.csoundCode = FileUtilities::replaceAll (child->getAllSubText(), "$quote;", "\"");
        else if (tag == "vorristcode")
            plant.widgetLines.addLines (child->getAllSubText().replaceCharacter ('\t', ' ').trim());
        else if (tag == "vorristcodescript")
            loader.generateVorristCodeFromJS (plant, child->getAllSubText());
    }

    // A later plant's code stands above an earlier one's.
    auto instruments = 0;

    while (instruments < state.lines.size() && ! FileUtilities::isSectionTag (state.lines[instruments], instrumentsTag))
        ++instruments;

    if (instruments < state.lines.size())
    {
        juce::StringArray code;
        code.addLines (plant.csoundCode);
        code.add ({});

        const auto at = instruments + 1;
        state.insert (at, code, depth);

        if (at <= insertAt)
            insertAt += code.size();
    }

    state.plants.add (plant);
}
} // namespace

bool DocumentLoader::addImportFiles (juce::StringArray& lines)
{
    getMacros (lines);

    const auto folder = document.getParentDirectory();
    ImportState state { lines, std::vector<int> (static_cast<size_t> (lines.size()), 0), {}, importedPlants };
    state.importedFiles.add (BoundedFile::getResolvedPath (document));

    bool namesImports = false;

    for (int i = 0; i < lines.size();)
    {
        auto copy = lines[i];
        expandMacroText (copy);

        const auto tree = readFormLine (copy);
        const auto depth = state.depths[static_cast<size_t> (i)] + 1;
        ++i;

        if (! tree.isValid())
            continue;

        const auto files = W::getProperty (tree, ids::importfiles);

        if (! files.isArray() || files.size() == 0)
            continue;

        namesImports = true;

        for (const auto& entry : *files.getArray())
        {
            const auto name = entry.toString();

            if (! staysInsideFolder (name))
            {
                logMessage ("The import file name \"" + name + "\" leaves the document's folder; refused");
                continue;
            }

            const auto file = folder.getChildFile (name);

            if (! file.isAChildOf (folder))
            {
                logMessage ("The import file name \"" + name + "\" names no file in the document's folder; skipped");
                continue;
            }

            if (! file.existsAsFile())
            {
                logMessage ("The import file " + file.getFullPathName()
                            + (file.isDirectory() ? " is a folder; skipped" : " does not exist; skipped"));
                continue;
            }

            // A link may lead anywhere: what it leads to must be inside too.
            if (! BoundedFile::liesInside (file, folder))
            {
                logMessage ("The import file " + file.getFullPathName() + " leads outside the document's folder; refused");
                continue;
            }

            if (state.importedFiles.contains (BoundedFile::getResolvedPath (file)))
            {
                logMessage ("The import file " + file.getFullPathName() + " is already imported; skipped");
                continue;
            }

            if (depth > maxImportDepth)
            {
                logMessage ("The import file " + file.getFullPathName() + " is more than "
                            + juce::String (maxImportDepth) + " imports deep; skipped");
                continue;
            }

            state.importedFiles.add (BoundedFile::getResolvedPath (file));
            importFile (*this, file, state, i, depth);
        }
    }

    insertPlantCode (lines);
    return namesImports;
}

//==============================================================================
void DocumentLoader::insertPlantCode (juce::StringArray& lines)
{
    getMacros (lines);

    // Without plants no line is an instance: the lines need not be read.
    if (importedPlants.isEmpty())
        return;

    // The plants by trimmed name, in import order, and the first index of
    // each line of the document as it stands now.
    std::unordered_map<std::string, std::vector<const PlantImportStruct*>> plantsByName;

    for (const auto& plant : importedPlants)
        plantsByName[plant.plantName.trim().toStdString()].push_back (&plant);

    std::unordered_map<std::string, int> firstIndexOf;

    for (int k = lines.size(); --k >= 0;)
        firstIndexOf[lines[k].toStdString()] = k;

    // The instances' lines come out in a new list: inserting into the old
    // one would move every later line once per instance.
    juce::StringArray merged;
    merged.ensureStorageAllocated (lines.size());

    // The document with its plants, written with "\r\n" line ends, must stay
    // a document that can be read.
    const auto bytesOf = [] (const juce::String& line) { return static_cast<juce::int64> (line.getNumBytesAsUTF8()) + 2; };
    auto room = BoundedFile::textCap;

    for (const auto& line : lines)
        room -= bytesOf (line);

    bool boundReached = false;
    int i = 0;

    for (; i < lines.size(); ++i)
    {
        auto line = lines[i];

        if (line.trim().startsWith ("</Vorrist>"))
            break;

        merged.add (lines[i]);

        if (line.isEmpty() || line[0] == ';' || boundReached)
            continue;

        expandMacroText (line);
        line = line.trim();

        juce::ValueTree instance ("temp");
        W::setWidgetState (instance, line, merged.size() - 1);

        const auto type = W::getStringProp (instance, ids::type);
        const auto instanceNamespace = W::getStringProp (instance, namespaceId);
        const auto named = plantsByName.find (type.toStdString());

        if (named == plantsByName.end())
            continue;

        std::vector<const PlantImportStruct*> plants;

        for (const auto* plant : named->second)
            if (plant->plantNamespace.trim() == instanceNamespace)
                plants.push_back (plant);

        if (plants.empty())
            continue;

        const auto prefix = W::getStringProp (instance, ids::channel);
        const auto surrogate = firstIndexOf.find (line.toStdString());
        const auto surrogateLine = surrogate == firstIndexOf.end() ? -1 : surrogate->second;

        // The instance line itself comes after what its plants add.
        merged.remove (merged.size() - 1);

        juce::StringArray newLines { juce::String() };
        bool firstLine = true;
        float scaleX = 1.0f, scaleY = 1.0f;

        for (const auto* plant : plants)
        {
            for (const auto& element : plant->widgetLines)
            {
                if (element.isEmpty())
                    continue;

                // Group ends stay group ends.
                if (element.contains ("}"))
                {
                    newLines.add ("}");
                    continue;
                }

                auto copy = element;
                expandMacroText (copy);

                juce::ValueTree widget ("temp1");
                W::setWidgetState (widget, copy.trim(), -99);

                W::setProperty (widget, ids::plant, plant->widgetLines.size() + 2);
                W::setProperty (widget, ids::surrogatelinenumber, surrogateLine);

                if (firstLine)
                {
                    scaleX = scaleFactor (W::getNumProp (instance, ids::width), W::getNumProp (widget, ids::width));
                    scaleY = scaleFactor (W::getNumProp (instance, ids::height), W::getNumProp (widget, ids::height));
                    W::setBounds (widget, W::getBounds (instance));
                }
                else
                {
                    W::setNumProp (widget, ids::width, W::getNumProp (widget, ids::width) * scaleX);
                    W::setNumProp (widget, ids::height, W::getNumProp (widget, ids::height) * scaleY);
                    W::setNumProp (widget, ids::top, W::getNumProp (widget, ids::top) * scaleY);
                    W::setNumProp (widget, ids::left, W::getNumProp (widget, ids::left) * scaleX);
                }

                if (const auto* channels = W::getProperty (widget, ids::channel).getArray())
                {
                    juce::Array<juce::var> prefixed;

                    for (const auto& channel : *channels)
                        prefixed.add (prefix + channel.toString());

                    W::setProperty (widget, ids::channel, prefixed);
                }
                else
                {
                    W::setProperty (widget, ids::channel, {});
                }

                if (const auto identChannel = W::getStringProp (widget, ids::identchannel); identChannel.isNotEmpty())
                    W::setProperty (widget, ids::identchannel, prefix + identChannel);

                // An XY pad's channels, which an earlier channel pair can give apart from `channel`.
                for (const auto& axis : { ids::xchannel, ids::ychannel })
                    if (const auto axisChannel = W::getStringProp (widget, axis); axisChannel.isNotEmpty())
                        W::setProperty (widget, axis, prefix + axisChannel);

                // Shared, as every widget of the document shares them.
                widget.setProperty (ids::macronames, macroNames, nullptr);
                widget.setProperty (ids::macrostrings, macroStrings, nullptr);

                // The writer keeps the line's own "{" where it stands.
                newLines.add (W::getVorristCodeFromIdentifiers (widget, copy));
                firstLine = false;
            }

            for (const auto& newLine : newLines)
                room -= bytesOf (newLine);

            if (room < 0)
            {
                boundReached = true;
                logMessage ("The plant instances would make the document larger than " + BoundedFile::describeSize (BoundedFile::textCap)
                            + "; no later instance is expanded: " + line.substring (0, 200));
                break;
            }

            merged.addArray (newLines);
            newLines.clear();
        }

        merged.add (lines[i]);
    }

    for (; i < lines.size(); ++i)
        merged.add (lines[i]);

    lines.swapWith (merged);
}

//==============================================================================
void DocumentLoader::generateVorristCodeFromJS (PlantImportStruct& plant, const juce::String& script)
{
    scriptWidgetLines.clear();

    juce::JavascriptEngine engine;
    engine.maximumExecutionTime = scriptTimeLimit;

    const juce::ReferenceCountedObjectPtr<VorristJavaClass> vorrist (new VorristJavaClass (*this, engine));
    engine.registerNativeObject ("Vorrist", vorrist.get());

    const auto text = FileUtilities::decodeCodeEscapes (script);
    auto stop = PlantScriptThread::Stop::none;
    const auto result = PlantScriptThread::execute (engine, text, stop, scriptStackGuardDepth);

    // What was printed before a failure counts.
    plant.widgetLines.addLines (scriptWidgetLines.joinIntoString ("\n"));

    // A script may have kept the object in a property of itself.
    vorrist->clear();
    vorrist->loader = nullptr;

    if (result.wasOk())
        return;

    auto message = "javaScript Error:" + result.getErrorMessage();

    if (vorrist->tooManyLines)
        message << " (the script printed more than " << maxScriptLines << " lines)";
    else if (stop == PlantScriptThread::Stop::tooDeep)
        message << " (the script's calls nested too deeply)";
    else if (stop == PlantScriptThread::Stop::tooMuchMemory)
        message << " (the script used more than " << BoundedFile::describeSize (PlantScriptThread::memoryLimit) << " of memory)";

    logMessage (message);

    if (scriptErrorHandler)
        scriptErrorHandler (message);
}
