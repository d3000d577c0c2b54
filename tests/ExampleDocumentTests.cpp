// The example document packaged by default is a working Csound effect.

#include "EngineTestHelpers.h"
#include "FileUtilities.h"

#include <cmath>

namespace
{
// Runs the example for one second with a sine on the main input and the
// given level of a sine on the side input; returns the output's peak over
// the last quarter second.
double duckedPeak (double sideLevel)
{
    EngineTest::QuietCsound csound;
    csound.SetHostImplementedAudioIO (1, 0);

    if (csound.Compile (VORRIST_EXAMPLE_DOCUMENT) != 0)
    {
        ADD_FAILURE() << "the example does not compile";
        return -1.0;
    }

    EXPECT_EQ (csound.GetNchnls(), 2);
    EXPECT_EQ (csound.GetNchnlsInput(), 4);

    csound.SetControlChannel ("depth", 0.8);
    csound.SetControlChannel ("threshold", -30.0);
    csound.SetControlChannel ("attack", 0.01);
    csound.SetControlChannel ("release", 0.1);

    const auto ksmps = static_cast<int> (csound.GetKsmps());
    const auto rate = csound.GetSr();
    const auto periods = static_cast<int> (rate) / ksmps;
    auto* input = csound.GetSpin();
    const auto* output = csound.GetSpout();
    double peak = 0.0;
    long frame = 0;

    for (int period = 0; period < periods; ++period)
    {
        for (int i = 0; i < ksmps; ++i, ++frame)
        {
            const auto phase = 2.0 * juce::MathConstants<double>::pi * static_cast<double> (frame) / rate;
            input[i * 4 + 0] = input[i * 4 + 1] = 0.5 * std::sin (440.0 * phase);
            input[i * 4 + 2] = input[i * 4 + 3] = sideLevel * std::sin (100.0 * phase);
        }

        if (csound.PerformKsmps() != 0)
            break;

        if (period >= periods * 3 / 4)
            for (int i = 0; i < ksmps * 2; ++i)
                peak = std::max (peak, std::abs (output[i]));
    }

    return peak;
}
} // namespace

TEST (ExampleDocument, DeclaresAStereoOutputAndAStereoSideInput)
{
    const auto text = juce::File (VORRIST_EXAMPLE_DOCUMENT).loadFileAsString();

    EXPECT_EQ (FileUtilities::getHeaderInfo (text, "nchnls"), 2);
    EXPECT_EQ (FileUtilities::getHeaderInfo (text, "nchnls_i"), 4);
}

TEST (ExampleDocument, TheSideInputDucksTheMainInput)
{
    const auto quietSide = duckedPeak (0.0);
    const auto loudSide = duckedPeak (0.5);

    // Depth 0.8 takes a side input far above the threshold down to about 0.2.
    EXPECT_NEAR (quietSide, 0.5, 0.01);
    EXPECT_GT (loudSide, 0.05);
    EXPECT_LT (loudSide, 0.15);
}
