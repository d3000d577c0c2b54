#pragma once

#include <csound.h>

#include <cstddef>
#include <optional>
#include <string>

// The texts of an engine's string channels, read and changed under the
// channel's own lock (the one the orchestra's opcodes take), whole, without
// a buffer of fixed size.
namespace EngineStringChannel
{
// The whole text of a string channel; none when the name belongs to a
// channel of another kind. The room for the text is made before the lock is
// taken.
std::optional<std::string> read (CSOUND* engine, const char* name);

// Empties a string channel unless the orchestra has written another text
// since `text` was read.
void clearIfUnchanged (CSOUND* engine, const char* name, const std::string& text);
void clearIfUnchanged (CSOUND* engine, const char* name, const char* text, size_t length);

// Copies a string channel's text into room bytes of its own, allocating
// nothing: its length, which is more than room when the text did not fit
// (and nothing was copied); none when the name belongs to a channel of
// another kind.
std::optional<size_t> readInto (CSOUND* engine, const char* name, char* room, size_t roomSize);
} // namespace EngineStringChannel
