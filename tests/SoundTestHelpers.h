#pragma once

// Sound data for the tests: a buffer or channel ramps written as a 16-bit
// WAV file, and a sine of a given length as a buffer or as a mono WAV file.

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace SoundTest
{
inline juce::File writeWav (const juce::File& file, const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    auto stream = file.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.release(), sampleRate, static_cast<unsigned int> (buffer.getNumChannels()), 16, {}, 0));

    if (writer != nullptr)
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());

    return file;
}

// A 16-bit WAV file of those channels, each a ramp that starts at its
// channel's number over 100.
inline juce::File writeRampWav (const juce::File& file, int channels, int length, double sampleRate)
{
    juce::AudioBuffer<float> buffer (channels, length);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.setSample (c, i, static_cast<float> (c) / 100.0f + static_cast<float> (i) / (4.0f * length));

    return writeWav (file, buffer, sampleRate);
}

inline juce::AudioBuffer<float> makeTone (double seconds, double rate = 44100.0)
{
    const auto samples = static_cast<int> (seconds * rate);
    juce::AudioBuffer<float> buffer (1, samples);

    for (int i = 0; i < samples; ++i)
        buffer.setSample (0, i, 0.8f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * i / rate)));

    return buffer;
}

inline juce::File writeToneWav (const juce::File& file, double seconds, double rate = 44100.0)
{
    return writeWav (file, makeTone (seconds, rate), rate);
}
} // namespace SoundTest
