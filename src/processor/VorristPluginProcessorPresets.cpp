// Preset files: named sets of widget values, several to a JSON file, stored
// and recalled by the preset widgets.

#include "VorristPluginProcessor.h"

#include "BoundedFile.h"
#include "JsonForms.h"
#include "FileUtilities.h"
#include "WidgetData.h"
#include "WidgetValueSlots.h"
#include "WholeFile.h"

#include <iterator>
#include <unordered_set>

namespace
{
using JsonForms::OrderedJson;
using StoredValue = VorristPluginProcessor::StoredValue;
namespace ids = VorristIdentifierIds;
namespace types = VorristWidgetTypes;
using W = WidgetData;

std::string toBytes (const juce::String& text)
{
    return text.toStdString();
}

juce::String fromBytes (const std::string& bytes)
{
    return juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));
}

// A preset file as read: its table of presets (null when the file is
// missing or empty) and whether it held any text at all.
struct PresetFile
{
    OrderedJson table;
    bool hadText = false;
};

// Reads and parses a preset file. A file that exists but cannot be read, or
// does not hold a JSON object (or null), fails: it must not be overwritten.
juce::Result readPresetFile (const juce::File& file, PresetFile& read)
{
    const auto path = file.getFullPathName();

    if (! file.exists())
        return juce::Result::ok();

    juce::String reason;
    const auto bytes = BoundedFile::readBytes (file, BoundedFile::textCap, reason);

    if (! bytes.has_value())
        return juce::Result::fail ("The preset file cannot be read: " + reason);

    const std::string text (static_cast<const char*> (bytes->getData()), bytes->getSize());

    if (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())).trim().isEmpty())
        return juce::Result::ok();

    read.hadText = true;

    if (JsonForms::nestsTooDeeply (text, JsonForms::maxDepth))
        return juce::Result::fail ("The preset file " + path + " nests more than " + juce::String (JsonForms::maxDepth)
                                   + " levels deep");

    read.table = JsonForms::parseOrdered (text);

    if (read.table.is_discarded())
        return juce::Result::fail ("The preset file " + path + " is not valid JSON");

    if (! read.table.is_null() && ! read.table.is_object())
        return juce::Result::fail ("The preset file " + path + " does not hold a table of presets");

    return juce::Result::ok();
}

// The text of a preset table as the files keep it: indented by four spaces,
// lines ended by CR LF, none after the last.
std::string writePresetText (const OrderedJson& table)
{
    // Line breaks inside strings are escapes: every one left is a line end.
    const auto text = JsonForms::indented (table);
    std::string written;
    written.reserve (text.size() + text.size() / 8);

    for (const auto c : text)
    {
        if (c == '\n')
            written += '\r';

        written += c;
    }

    return written;
}

// The value as a stored preset entry gives it: a string's characters, or
// any other value's compact JSON text; the number of a number or a truth
// value.
StoredValue readEntry (const std::string& key, const OrderedJson& value)
{
    StoredValue stored { fromBytes (key), {}, std::nullopt, value.is_string() };

    if (value.is_string())
        stored.text = fromBytes (value.get<std::string>());
    else
        stored.text = fromBytes (JsonForms::compact (value));

    if (value.is_number())
        stored.number = value.get<float>();
    else if (value.is_boolean())
        stored.number = value.get<bool>() ? 1.0f : 0.0f;

    return stored;
}
} // namespace

juce::StringArray VorristPluginProcessor::getPresetNames (const juce::File& file)
{
    PresetFile read;
    juce::StringArray names;

    if (readPresetFile (file, read).wasOk() && read.table.is_object())
        for (const auto& preset : read.table.items())
            names.add (fromBytes (preset.key()));

    return names;
}

std::optional<juce::StringArray> VorristPluginProcessor::readPresetNames (const juce::File& file, juce::String& problem,
                                                                          int* total)
{
    if (! file.existsAsFile())
        return std::nullopt;

    juce::String reason;
    const auto bytes = BoundedFile::readBytes (file, BoundedFile::textCap, reason);

    if (! bytes.has_value())
    {
        problem = "The preset file cannot be read: " + reason;
        return std::nullopt;
    }

    const std::string text (static_cast<const char*> (bytes->getData()), bytes->getSize());

    if (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())).trim().isEmpty())
        return std::nullopt;

    // Only the names are read, and only as many as a list shows: a file of
    // many presets opens as fast as one of a few.
    const auto keys = JsonForms::readTopLevelKeys (text, static_cast<size_t> (maxListedPresets));

    if (! keys.valid)
    {
        problem = "The preset file " + file.getFullPathName() + " is not valid JSON";
        return std::nullopt;
    }

    if (! keys.isObject && ! keys.isNull)
    {
        problem = "The preset file " + file.getFullPathName() + " does not hold a table of presets";
        return std::nullopt;
    }

    juce::StringArray names;
    names.ensureStorageAllocated (static_cast<int> (keys.keys.size()));

    for (const auto& key : keys.keys)
        names.add (fromBytes (key));

    if (total != nullptr)
        *total = static_cast<int> (keys.total);

    return names;
}

void VorristPluginProcessor::setCurrentPresetName (const juce::String& name)
{
    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    currentPresetName = name;
}

juce::String VorristPluginProcessor::getCurrentPresetName() const
{
    const juce::SpinLock::ScopedLockType lock (presetNameLock);
    return currentPresetName;
}

juce::File VorristPluginProcessor::getPresetFile (const juce::String& fileName) const
{
    return currentCsdFile.getParentDirectory().getChildFile (fileName);
}

juce::Result VorristPluginProcessor::addPluginPreset (juce::String presetName, const juce::String& fileName, bool remove)
{
    const auto file = getPresetFile (fileName);
    PresetFile read;
    auto result = readPresetFile (file, read);

    const auto write = [&] (const OrderedJson& table)
    {
        // Never a file the plug-in would refuse to read: one too large
        // indented is written compactly, and one too large even so is not
        // written at all.
        auto text = writePresetText (table);

        if (static_cast<juce::int64> (text.size()) > BoundedFile::textCap)
        {
            text = JsonForms::compact (table);

            if (static_cast<juce::int64> (text.size()) > BoundedFile::textCap)
            {
                result = juce::Result::fail ("The preset file " + file.getFullPathName() + " was not written: it would hold "
                                             + juce::String (static_cast<juce::int64> (text.size()))
                                             + " bytes, more than the " + juce::String (BoundedFile::textCap)
                                             + " a preset file may have");
                return;
            }

            logMessage ("The preset file " + file.getFullPathName() + " is written without indentation: indented it "
                        "would be larger than the " + juce::String (BoundedFile::textCap) + " bytes a preset file may have");
        }

        juce::String reason;

        if (! WholeFile::write (file.getFullPathName().toStdString(), text, reason))
            result = juce::Result::fail ("The preset file was not written: " + reason);
    };

    if (result.wasOk() && remove)
    {
        if (read.table.is_object())
            read.table.erase (toBytes (presetName));

        setCurrentPresetName (read.table.is_object() && ! read.table.empty()
                                  ? fromBytes (std::prev (read.table.end()).key())
                                  : juce::String());

        // A missing or empty file stays as it is.
        if (read.hadText)
            write (read.table);
    }
    else if (result.wasOk())
    {
        const auto presetCount = read.table.is_object() ? static_cast<int> (read.table.size()) : 0;

        if (presetName.isEmpty())
            presetName = "Preset " + juce::String (presetCount + 1);

        const auto key = toBytes (presetName);

        if (read.table.is_object() && read.table.contains (key) && ! read.table[key].is_object())
        {
            result = juce::Result::fail ("The preset \"" + presetName + "\" in " + file.getFullPathName()
                                         + " is not a table of values");
        }
        else
        {
            std::vector<WidgetValue> values;
            std::unordered_set<std::string> documentChannels;

            setCurrentPresetName (presetName);

            std::vector<juce::ValueTree> widgets;

            if (! collectWidgetValues (WidgetValueUse::preset, values, nullptr, &widgets))
                logMessage ("The preset \"" + presetName + "\" holds the values the controls show: the orchestra held "
                            "the plug-in's lock, so its own channel values could not be read");

            for (const auto& widget : widgets)
                for (const auto& slot : WidgetValueSlots::describe (widget))
                    documentChannels.insert (toBytes (slot.channel));

            // A preset stored again keeps its place and the places of its
            // values. What it held for a channel of this document that gives
            // no value now (a file button without a file) goes; values of
            // channels this document does not know stay.
            if (read.table.is_object() && read.table.contains (key))
            {
                std::unordered_set<std::string> written;

                for (const auto& value : values)
                    written.insert (toBytes (value.channel));

                auto& preset = read.table[key];

                for (auto entry = preset.begin(); entry != preset.end();)
                {
                    if (documentChannels.count (entry.key()) != 0 && written.count (entry.key()) == 0
                        && entry.key() != "PluginResizerCombBox")
                        entry = preset.erase (entry);
                    else
                        ++entry;
                }
            }

            for (const auto& value : values)
            {
                auto& entry = read.table[key][toBytes (value.channel)];

                if (value.value.isString())
                    entry = toBytes (value.value.toString());
                else
                    entry = static_cast<double> (value.value);
            }

            // The user's own preset folder is made when a preset first goes there.
            const auto userFolder = FileUtilities::getUserPresetFolder (currentCsdFile.getFileNameWithoutExtension());

            if (file.getParentDirectory() == userFolder && ! userFolder.isDirectory())
                userFolder.createDirectory();

            write (read.table);
        }
    }

    if (result.failed())
        logMessage (result.getErrorMessage());

    return result;
}

juce::Result VorristPluginProcessor::restorePluginPreset (juce::String presetName, const juce::String& fileName)
{
    setCurrentPresetName (presetName);

    const auto file = getPresetFile (fileName);
    PresetFile read;
    auto result = readPresetFile (file, read);

    if (result.wasOk() && ! file.existsAsFile())
        result = juce::Result::fail ("The preset file " + file.getFullPathName() + " does not exist");

    const auto key = toBytes (presetName);

    if (result.wasOk() && read.table.is_object() && read.table.contains (key) && ! read.table[key].is_object())
        result = juce::Result::fail ("The preset \"" + presetName + "\" in " + file.getFullPathName()
                                     + " is not a table of values");

    if (result.failed())
    {
        logMessage (result.getErrorMessage());
        return result;
    }

    if (! read.table.is_object() || ! read.table.contains (key))
        return result;

    std::vector<StoredValue> values;

    for (const auto& entry : read.table[key].items())
        values.push_back (readEntry (entry.key(), entry.value()));

    AppliedValues applied;
    std::vector<juce::ValueTree> widgets;
    applyWidgetValues (WidgetValueUse::preset, values, applied, &widgets);

    // Preset boxes show the preset recalled, and their channels name it.
    for (const auto& widget : widgets)
    {
        if (W::getStringProp (widget, ids::type) == types::combobox
            && W::getStringProp (widget, ids::filetype).contains ("snaps"))
        {
            applied.trees.push_back ({ widget, ids::value, presetName });
            applied.texts.emplace_back (W::getStringProp (widget, ids::channel), presetName);
        }
    }

    // The widgets hear of the values once the lock is released, the host
    // after them; the text lists' channels get their texts whether the
    // editor is open or not.
    writeAppliedValues (applied);
    return result;
}