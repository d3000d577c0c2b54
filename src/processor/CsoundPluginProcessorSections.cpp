// The document's encrypted orchestra and score sections, compiled after the
// document itself.

#include "CsoundPluginProcessor.h"

namespace
{
void dropMessage (CSOUND*, int, const char*, va_list) {}
} // namespace

// Deciphers the sections of the document text just compiled with
// `encryptionKey` and hands them to the engine.
// A section that cannot be read is logged and nothing of it is compiled.
// While the engine compiles deciphered code its messages are dropped: its
// errors quote the code, which must not reach the console in clear.
void CsoundPluginProcessor::compileEncryptedSections (const juce::String& documentText)
{
    if (csound == nullptr)
        return;

    const auto documentName = csdFile.getFileName();
    juce::String orcError, scoError;
    const auto orchestra = Encrypt::decodeText (documentText, "orc", encryptionKey, orcError, documentName);
    const auto score = Encrypt::decodeText (documentText, "sco", encryptionKey, scoError, documentName);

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
    decipheredCodeCompiled = orcResult == 0 && orchestra.isNotEmpty();

    if (orcResult != 0)
        logMessage ("The encrypted orc section of " + documentName + " did not compile");

    if (scoResult != 0)
        logMessage ("The encrypted sco section of " + documentName + " could not be read as a score");
}
