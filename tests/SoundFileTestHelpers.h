#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace SoundFileTest
{
// A 16-bit WAV file of those channels, each a ramp that starts at its
// channel's number over 100.
inline juce::File writeWav (const juce::File& file, int channels, int length, double sampleRate)
{
    juce::AudioBuffer<float> buffer (channels, length);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, static_cast<float> (c) / 100.0f + static_cast<float> (i) / (4.0f * length));

    file.deleteFile();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.release(), sampleRate, static_cast<unsigned int> (channels), 16, {}, 0));
    writer->writeFromAudioSampleBuffer (buffer, 0, length);
    return file;
}
} // namespace SoundFileTest
