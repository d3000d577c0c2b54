// The document's encrypted orchestra and score sections, compiled after the
// document itself.

#include "CsoundPluginProcessor.h"

namespace
{
void dropMessage (CSOUND*, int, const char*, va_list) {}
} // namespace

// Deciphers the sections with `encryptionKey` and hands them to the engine.
// A section that cannot be read is logged and nothing of it is compiled.
// While the engine compiles deciphered code its messages are dropped: its
// errors quote the code, which must not reach the console in clear.
void CsoundPluginProcessor::compileEncryptedSections()
{
    if (csound == nullptr)
        return;

    juce::String orcError, scoError;
    const auto orchestra = Encrypt::decode (csdFile, "orc", encryptionKey, orcError);
    const auto score = Encrypt::decode (csdFile, "sco", encryptionKey, scoError);

    for (const auto& error : { orcError, scoError })
        if (error.isNotEmpty())
            logMessage (error);

    if (orchestra.isEmpty() && score.isEmpty())
        return;

    auto* engine = csound->GetCsound();
    csoundSetMessageCallback (engine, dropMessage);

    const auto orcResult = orchestra.isNotEmpty() ? csound->CompileOrc (orchestra.toRawUTF8()) : 0;
    const auto scoResult = score.isNotEmpty() ? csound->ReadScore (score.toRawUTF8()) : 0;

    csoundSetMessageCallback (engine, messageCallback);

    const auto documentName = csdFile.getFileName();

    if (orcResult != 0)
        logMessage ("The encrypted orc section of " + documentName + " did not compile");

    if (scoResult != 0)
        logMessage ("The encrypted sco section of " + documentName + " could not be read as a score");
}
