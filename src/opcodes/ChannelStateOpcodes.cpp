/*
 * Saves the engine's channels to a JSON file and sets them again from one. Saving lists the
 * channels, drops the reserved names and looks up each remaining one as a number, then as text, to
 * build one JSON object that is written in a single call. Recall goes the other way: it reads the
 * text, checks its nesting, parses it and hands each member that is neither reserved nor excepted
 * to the channel writer. Both directions ask the same reserved list, so a file edited by hand
 * cannot set those channels either.
 */
#include "ChannelStateOpcodes.h"

#include "JsonForms.h"
#include "WholeFile.h"

#include <algorithm>
#include <array>
#include <memory>

namespace fs = std::filesystem;
using namespace OpcodeSupport;
using JsonForms::Json;

namespace
{
// The size is spelled out and must change with the list: too many names do not compile, and too
// few leave empty entries, which would make an empty channel name count as reserved.
constexpr std::array<std::string_view, 56> reservedChannels {
    "CSOUND_GESTURES", "HOME_FOLDER_UID", "CURRENT_DATE_TIME", "SECONDS_SINCE_EPOCH", "HOST_BUFFER_SIZE",
    "LAST_FILE_DROPPED", "USER_APPLICATION_DATA_DIRECTORY", "USER_DESKTOP_DIRECTORY", "USER_DOCUMENTS_DIRECTORY",
    "USER_HOME_DIRECTORY", "USER_MUSIC_DIRECTORY", "MACOS", "WINDOWS", "Windows", "Mac", "Macos", "FLStudio",
    "AbletonLive", "Logic", "LMMS", "Ardour", "Cubase", "Sonar", "Nuendo", "Reaper", "Wavelab", "Mainstage",
    "Garageband", "Samplitude", "Renoise", "StudioOne", "Bitwig", "Tracktion", "AdobeAudition", "IS_A_PLUGIN",
    "CSD_PATH", "CURRENT_WIDGET", "HOST_BPM", "HOST_PPQ_POS", "IS_EDITOR_OPEN", "IS_PLAYING", "IS_RECORDING", "MAC",
    "MOUSE_DOWN_LEFT", "MOUSE_DOWN_MIDDLE", "MOUSE_DOWN_RIGHT", "MOUSE_X", "MOUSE_Y", "SCREEN_HEIGHT",
    "SCREEN_WIDTH", "TIME_IN_SAMPLES", "TIME_IN_SECONDS", "TIME_SIG_DENOM", "TIME_SIG_NUM",
    // The system flags the processor sets on this platform.
    "LINUX", "Linux",
};

// Each pair of consecutive backslashes becomes one "/"; a single one stays.
std::string withSlashes (const std::string& text)
{
    std::string result;
    result.reserve (text.size());

    // Three backslashes in a row give a slash and one backslash: the first two are taken as a pair
    // and skipped together, and the third has no partner left.
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\')
        {
            result += '/';
            ++i;
        }
        else
        {
            result += text[i];
        }
    }

    return result;
}

// The engine's channels, in its order.
std::vector<std::string> listChannels (csnd::Csound* csound)
{
    auto* const engine = csound->get_csound();
    controlChannelInfo_t* list = nullptr;
    const auto count = csoundListChannels (engine, &list);

    struct Releaser
    {
        CSOUND* engine;
        void operator() (controlChannelInfo_t* list) const { csoundDeleteChannelList (engine, list); }
    };

    // Owns the engine's list until the return, so it is freed even if copying a name throws. The
    // names are copied into strings because they must outlive the list.
    const std::unique_ptr<controlChannelInfo_t, Releaser> owner (list, Releaser { engine });
    std::vector<std::string> names;

    for (int i = 0; i < count && list != nullptr; ++i)
        if (list[i].name != nullptr)
            names.emplace_back (list[i].name);

    return names;
}

Json takeSnapshot (csnd::Csound* csound)
{
    Json snapshot; // null until a channel is stored

    for (const auto& name : listChannels (csound))
    {
        if (ChannelStateOpcodes::isReserved (name))
            continue;

        std::string text;

        // The number lookup comes first, and a channel that neither lookup finds is left out. The
        // cast keeps the value a floating-point number in the JSON, the only kind of number
        // applyMember takes back.
        if (const auto* const value = findNumberChannel (csound, name.c_str(), readNumber))
            snapshot[JsonForms::validUtf8 (name)] = static_cast<double> (*value);
        else if (readTextChannel (csound, name.c_str(), text))
            snapshot[JsonForms::validUtf8 (name)] = withSlashes (text);
    }

    return snapshot;
}

void applyMember (csnd::Csound* csound, const std::string& name, const Json& value)
{
    // An integer member such as 1 is skipped, while 1.0 is applied. A number whose name the lookup
    // does not find is dropped without a message.
    if (value.is_number_float())
    {
        if (auto* const channel = findNumberChannel (csound, name.c_str(), readNumber))
            *channel = value.get<double>();
    }
    else if (value.is_string())
    {
        writeTextChannel (csound, name.c_str(), value.get_ref<const std::string&>());
    }
}
} // namespace

bool ChannelStateOpcodes::isReserved (std::string_view channel)
{
    // Case counts: "Mac" and "MAC" are reserved because both are listed, while "mac" is not.
    return std::find (reservedChannels.begin(), reservedChannels.end(), channel) != reservedChannels.end();
}

//==============================================================================
int ChannelStateSave::writeDataToDisk (bool atInit)
{
    return guarded (csound, this, atInit, [this]
    {
        const auto name = getBytes (inargs.str_data (0));

        if (name.empty())
        {
            message (csound, "channelSaveState - Filename is empty\n");
            return NOTOK;
        }

        const auto snapshot = takeSnapshot (csound);
        fs::path file;
        // The write is tried only once the name is resolved. If either step fails, the output
        // becomes 0 and the opcode still returns OK.
        const auto written = resolveFile (csound, withSlashes (name), file)
                             && WholeFile::write (file, JsonForms::indented (snapshot) + "\n");

        outargs[0] = written ? 1.0 : 0.0;
        return OK;
    });
}

int ChannelStateRecall::readDataFromDisk (bool atInit, bool secondInputNamesUntouched)
{
    return guarded (csound, this, atInit, [this, atInit, secondInputNamesUntouched]
    {
        const auto name = getBytes (inargs.str_data (0));
        auto& result = outargs[0];

        if (name.empty())
        {
            message (csound, "vorristChannelStateRecall - Filename is empty\n");
            result = 0.0;
            return OK;
        }

        fs::path file;
        std::string text;

        if (! resolveFile (csound, name, file) || ! readFile (file, text))
        {
            reportError (csound, this, atInit,
                         "Unable to open file:\n" + juce::String::fromUTF8 (name.c_str())
                             + "\nPlease make sure you have the correct filenanme and extension\n");
            result = 0.0;
            return OK;
        }

        // Checked on the raw text, before the parser sees it, so that too deep a nesting is
        // refused without being parsed.
        if (JsonForms::nestsTooDeeply (text))
        {
            reportError (csound, this, atInit,
                         juce::String::fromUTF8 (name.c_str()) + " is not recalled: its JSON data nests more than "
                             + juce::String (JsonForms::maxDepth) + " levels deep" + (atInit ? "" : "\n"));
            return OK;
        }

        const auto snapshot = JsonForms::parse (text);

        if (snapshot.is_discarded())
        {
            reportError (csound, this, atInit,
                         "Found invalid JSON data in " + juce::String::fromUTF8 (name.c_str()) + (atInit ? "" : "\n"));
            return OK;
        }

        // Input 1 is read as an array only for the form that declares it as one; in the other
        // forms it is a number or absent.
        const auto untouched = secondInputNamesUntouched ? getStrings (getArray (inargs (1))) : std::vector<std::string>();

        // The "null" that a save without channels writes is valid JSON but no object: nothing is
        // set, and the output is still 1.
        if (snapshot.is_object())
        {
            for (const auto& [key, value] : snapshot.items())
            {
                if (! ChannelStateOpcodes::isReserved (key)
                    && std::find (untouched.begin(), untouched.end(), key) == untouched.end())
                    applyMember (csound, key, value);
            }
        }

        result = 1.0;
        return OK;
    });
}
