// Function tables of the running engine for the editor's table views, and
// real-time score lines.
//
// The engine's table list is changed by its control periods (an f-statement,
// ftgen) and replaced with the engine by a reload: every call here that
// reaches the engine holds the callback lock, and every table is copied out
// under it (a long one in slices), never read through a pointer after it is
// released.

#include "EngineProcessor.h"
#include "LockTurns.h"

// The engine's own table routines (hfgens, FTDelete) are reached through
// its structure, which csdl.h declares.
#include <csdl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// The most points copied under one hold of the callback lock.
constexpr int tableCopySlice = 16384;

// Copies points [first, end) of a table under the caller's lock when it is
// still the table at `source` with `length` points; false when it changed.
bool copyTableSlice (CSOUND* engine, int tableNumber, int length, const MYFLT*& source, int first, int end,
                     MYFLT* destination)
{
    MYFLT* table = nullptr;

    if (csoundGetTable (engine, &table, tableNumber) != length || table == nullptr
        || (source != nullptr && table != source))
        return false;

    source = table;
    std::copy (table + first, table + end, destination + first);
    return true;
}
} // namespace

juce::String EngineProcessor::formatScoreNumber (double value)
{
    char text[40];

    for (const auto* format : { "%.15g", "%.17g" })
    {
        std::snprintf (text, sizeof (text), format, value);

        if (std::strtod (text, nullptr) == value)
            break;
    }

    return text;
}

std::optional<std::vector<MYFLT>> EngineProcessor::copyFunctionTable (int tableNumber)
{
    // The length is read first and the copy made once memory for it is
    // there, a slice at a time, so that a long table never keeps the audio
    // thread waiting long; a table rebuilt in between is read again.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        int length = -1;
        auto turns = getLockTurns();

        {
            // The message thread finds nothing while the lock is busy.
            const LockTurns::Hold lock (turns);

            auto* const engine = getCompiledCsound();

            if (! lock || engine == nullptr)
                return std::nullopt;

            // The editor's own writes, still waiting for a block, are read too.
            drainEngineWrites();
            length = engine->TableLength (tableNumber);
        }

        if (length < 0)
            return std::nullopt;

        std::vector<MYFLT> contents (static_cast<size_t> (length));
        const MYFLT* source = nullptr;
        auto whole = true;
        int first = 0;

        do
        {
            const auto end = length - first > tableCopySlice ? first + tableCopySlice : length;
            const LockTurns::Hold lock (turns);

            auto* const engine = getCompiledCsound();

            if (! lock || engine == nullptr)
                return std::nullopt;

            whole = copyTableSlice (engine->GetCsound(), tableNumber, length, source, first, end, contents.data());
            first = end;
        } while (whole && first < length);

        if (whole)
            return contents;
    }

    return std::nullopt;
}

std::optional<std::vector<double>> EngineProcessor::getFunctionTableStatement (int tableNumber)
{
    std::vector<double> fields;
    fields.reserve (PMAX);

    auto turns = getLockTurns();
    const LockTurns::Hold lock (turns);

    auto* const running = getCompiledCsound();

    if (! lock || running == nullptr)
        return std::nullopt;

    auto* engine = running->GetCsound();
    MYFLT* arguments = nullptr;
    const auto count = csoundGetTableArgs (engine, &arguments, tableNumber);

    if (count < 0)
        return std::nullopt;

    MYFLT* table = nullptr;
    const auto length = csoundGetTable (engine, &table, tableNumber);

    fields.push_back (tableNumber);
    fields.push_back (0.0);
    fields.push_back (length);

    // The argument list of a table holds at most PMAX - 4 values.
    if (count == 0 || arguments == nullptr)
        fields.push_back (1.0);
    else
        fields.insert (fields.end(), arguments, arguments + juce::jmin (count, PMAX - 4));

    return fields;
}

std::optional<std::vector<MYFLT>> EngineProcessor::generateBreakpointTable (const std::vector<double>& fields)
{
    // fields: p2, p3 (size), p4 (GEN number) and the arguments.
    if (fields.size() < 3 || ! (fields[1] >= 1.0) || fields[1] > static_cast<double> (std::numeric_limits<int>::max() - 1))
        return std::nullopt;

    const auto gen = static_cast<int> (fields[2]);
    const auto kind = std::abs (gen);

    if (kind != 2 && kind != 5 && kind != 7)
        return std::nullopt;

    const auto size = static_cast<size_t> (fields[1]);
    const auto* args = fields.data() + 3;
    const auto numArgs = fields.size() - 3;
    // The table and its guard point.
    std::vector<MYFLT> table (size + 1, 0.0);

    if (kind == 2)
    {
        std::copy (args, args + std::min (numArgs, size + 1), table.begin());
    }
    else if (numArgs > 0)
    {
        // Segments from each value to the next over its length in points,
        // straight (GEN 7) or exponential (GEN 5), stepped as Csound does.
        size_t point = 0;
        double value = args[0];

        for (size_t k = 0; k + 2 < numArgs && point <= size; k += 2)
        {
            value = args[k];
            const auto length = static_cast<long long> (args[k + 1]);
            const auto next = args[k + 2];

            if (length < 0 || (kind == 5 && (value <= 0.0 || next <= 0.0)))
                return std::nullopt;

            if (length == 0)
                continue;

            const auto step = kind == 7 ? (next - value) / static_cast<double> (length)
                                        : std::pow (next / value, 1.0 / static_cast<double> (length));

            for (long long i = 0; i < length && point <= size; ++i)
            {
                table[point++] = value;
                value = kind == 7 ? value + step : value * step;
            }

            value = next;
        }

        // Segments that end on the table's last point give the guard point
        // their last value; a table longer than its segments ends in zeros.
        if (point == size)
            table[point] = value;
    }

    // A positive GEN number scales the table to a peak of 1.
    if (gen > 0)
    {
        double peak = 0.0;

        for (const auto v : table)
            peak = std::max (peak, std::abs (v));

        if (peak > 0.0)
            for (auto& v : table)
                v /= peak;
    }

    table.resize (size);
    return table;
}

std::optional<std::vector<MYFLT>> EngineProcessor::previewFunctionTable (const std::vector<double>& fields)
{
    // fields: p2, p3 (size), p4 (GEN number) and the arguments.
    const auto numFields = static_cast<int> (fields.size()) + 1;

    if (fields.size() < 3 || fields[1] < 1.0 || fields[1] > static_cast<double> (std::numeric_limits<int>::max() - 1))
        return std::nullopt;

    // A statement longer than an event block holds is computed here.
    if (numFields >= PMAX)
    {
        if (! isDocumentCompiled())
            return std::nullopt;

        return generateBreakpointTable (fields);
    }

    // Built outside the lock: the event block alone takes some 16 kB.
    auto event = std::make_unique<EVTBLK>();
    *event = {};
    event->opcod = 'f';
    event->pcnt = static_cast<int16> (numFields);
    event->p[1] = 0.0; // an automatic table number
    std::copy (fields.begin(), fields.end(), event->p + 2);

    event->p2orig = event->p[2];
    event->p3orig = event->p[3];

    const auto size = static_cast<size_t> (fields[1]);
    std::vector<MYFLT> contents (size);

    auto turns = getLockTurns();
    const LockTurns::Hold lock (turns);

    auto* const running = getCompiledCsound();

    if (! lock || running == nullptr)
        return std::nullopt;

    auto* engine = running->GetCsound();
    FUNC* table = nullptr;

    if (engine->hfgens (engine, &table, event.get(), 1) != 0 || table == nullptr)
        return std::nullopt;

    const auto length = juce::jmin (size, static_cast<size_t> (table->flen));
    std::copy (table->ftable, table->ftable + length, contents.begin());
    contents.resize (length);

    // The preview is no table of the orchestra's.
    engine->FTDelete (engine, table->fno);
    return contents;
}

bool EngineProcessor::writeTableContents (Csound& engine, int tableNumber, const void* contents, size_t bytes) noexcept
{
    const auto count = bytes / sizeof (MYFLT);
    MYFLT* table = nullptr;

    if (count == 0 || csoundGetTable (engine.GetCsound(), &table, tableNumber) != static_cast<int> (count)
        || table == nullptr)
        return false;

    // The points and the guard point, which repeats the first.
    std::memcpy (table, contents, count * sizeof (MYFLT));
    table[count] = table[0];
    return true;
}

bool EngineProcessor::writeFunctionTable (int tableNumber, const std::vector<MYFLT>& contents)
{
    if (contents.empty())
        return false;

    if (queueEngineWrite (EngineWriteRing::Kind::table, true, "table", tableNumber, contents.data(),
                          contents.size() * sizeof (MYFLT)))
        return isDocumentCompiled();

    return runUnderLock ([this, tableNumber, contents]
                         {
                             auto* const engine = getCompiledCsound();

                             return engine != nullptr
                                    && writeTableContents (*engine, tableNumber, contents.data(),
                                                           contents.size() * sizeof (MYFLT));
                         },
                         isDocumentCompiled());
}

int EngineProcessor::getMaxStatementFields() noexcept
{
    // The fields p1 to PMAX of the engine's event block.
    return PMAX;
}

bool EngineProcessor::sendScoreLine (const juce::String& line)
{
    const auto* const bytes = line.toRawUTF8();

    if (queueEngineWrite (EngineWriteRing::Kind::scoreLine, false, "score", 0.0, bytes, std::strlen (bytes)))
        return hasEngine();

    return runUnderLock ([this, line]
                         {
                             auto* const engine = getRunningCsound();

                             if (engine == nullptr)
                                 return false;

                             engine->InputMessage (line.toRawUTF8());
                             return true;
                         },
                         hasEngine());
}
