#include "CsoundPluginProcessor.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
// Runs `compile` so that whatever the engine writes to its message buffer
// meanwhile is dropped: error messages quote the code they were given. The
// messages waiting before are kept, in their order.
template <typename Compile>
int compileWithoutMessages (Csound& engine, Compile&& compile)
{
    std::vector<std::pair<int, std::string>> waiting;

    while (engine.GetMessageCnt() > 0)
    {
        waiting.emplace_back (engine.GetFirstMessageAttr(), engine.GetFirstMessage());
        engine.PopFirstMessage();
    }

    const auto result = compile();

    while (engine.GetMessageCnt() > 0)
        engine.PopFirstMessage();

    for (const auto& [attributes, text] : waiting)
        engine.MessageS (attributes, "%s", text.c_str());

    return result;
}
} // namespace

void CsoundPluginProcessor::setGraphCallbacks()
{
    if (csound == nullptr)
        return;

    csound->SetIsGraphable (1);
    csound->SetMakeGraphCallback (makeGraphCallback);
    csound->SetDrawGraphCallback (drawGraphCallback);
    csound->SetKillGraphCallback (killGraphCallback);
    csound->SetExitGraphCallback (exitGraphCallback);
}

void CsoundPluginProcessor::compileEncryptedSections()
{
    if (csound == nullptr)
        return;

    juce::String orcError, scoError;
    auto orchestra = Encrypt::decode (csdFile, "orc", encryptionKey, orcError);
    auto score = Encrypt::decode (csdFile, "sco", encryptionKey, scoError);

    for (const auto& error : { orcError, scoError })
        if (error.isNotEmpty())
            logMessage (error);

    const auto documentName = csdFile.getFileName();

    if (orchestra.isNotEmpty()
        && compileWithoutMessages (*csound, [&] { return csound->CompileOrc (orchestra.toRawUTF8()); }) != 0)
        logMessage ("The encrypted orc section of " + documentName + " did not compile");

    if (score.isNotEmpty()
        && compileWithoutMessages (*csound, [&] { return csound->ReadScore (score.toRawUTF8()); }) != 0)
        logMessage ("The encrypted sco section of " + documentName + " could not be read as a score");
}
