// Run on the LV2 bundle's description (dsp.ttl) after the framework's LV2
// step has written it. The framework gives each choice of a stepped
// parameter (a combo box's items) the value i / (n - 1), from 0 to 1,
// while the parameter itself runs from lv2:minimum to lv2:maximum in the
// widget's own units (1 to n for n items): a host that sends a choice's
// value gets the first item, and labels every value with the last one.
// Each choice gets the value its position stands for in the parameter's
// range, minimum + i * (maximum - minimum) / (n - 1), which is what the
// plug-in takes back into the same item. The plug-in's stepped parameters
// (items) are linear, so position and value agree.
//
// Usage: vorrist_lv2_scale_points DESCRIPTION
// The file is replaced whole, or left as it was when it cannot be read or
// written (the program then fails).

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
bool startsWith (const std::string& text, const std::string& start)
{
    return text.compare (0, start.size(), start) == 0;
}

// The number after a key at the start of a line ("\tlv2:minimum 1 ;").
bool readNumber (const std::string& line, const std::string& key, double& number)
{
    if (! startsWith (line, key))
        return false;

    try
    {
        number = std::stod (line.substr (key.size()));
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

std::string format (double value)
{
    std::ostringstream stream;
    stream.precision (9);
    stream << value;
    return stream.str();
}

// One parameter's lines, up to the blank line after it: its choices'
// values rewritten.
void rewriteBlock (std::vector<std::string>& lines)
{
    static const std::string minimumKey = "\tlv2:minimum ";
    static const std::string maximumKey = "\tlv2:maximum ";
    static const std::string valueKey = "\t\trdf:value ";

    double minimum = 0.0, maximum = 0.0;
    bool hasMinimum = false, hasMaximum = false, hasChoices = false;
    std::vector<size_t> valueLines;

    for (size_t i = 0; i < lines.size(); ++i)
    {
        hasMinimum = readNumber (lines[i], minimumKey, minimum) || hasMinimum;
        hasMaximum = readNumber (lines[i], maximumKey, maximum) || hasMaximum;
        hasChoices = hasChoices || startsWith (lines[i], "\tlv2:scalePoint");

        if (hasChoices && startsWith (lines[i], valueKey))
            valueLines.push_back (i);
    }

    if (! (hasMinimum && hasMaximum && hasChoices) || valueLines.size() < 2)
        return;

    const auto last = static_cast<double> (valueLines.size() - 1);

    for (size_t point = 0; point < valueLines.size(); ++point)
    {
        auto& line = lines[valueLines[point]];
        const auto end = line.find (" ;", valueKey.size());
        const auto value = minimum + (maximum - minimum) * static_cast<double> (point) / last;
        line = valueKey + format (value) + (end == std::string::npos ? std::string() : line.substr (end));
    }
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " DESCRIPTION\n";
        return 2;
    }

    const std::string path (argv[1]);
    std::ifstream in (path, std::ios::binary);

    if (! in)
    {
        std::cerr << "cannot read " << path << "\n";
        return 1;
    }

    std::vector<std::string> lines;

    for (std::string line; std::getline (in, line);)
        lines.push_back (line);

    in.close();

    std::vector<std::string> out;
    std::vector<std::string> block;

    const auto flush = [&]
    {
        rewriteBlock (block);
        out.insert (out.end(), block.begin(), block.end());
        block.clear();
    };

    for (const auto& line : lines)
    {
        block.push_back (line);

        if (line.empty())
            flush();
    }

    flush();

    const auto temporary = path + ".tmp";

    {
        std::ofstream file (temporary, std::ios::binary | std::ios::trunc);

        for (const auto& line : out)
            file << line << '\n';

        if (! file.flush())
        {
            std::cerr << "cannot write " << temporary << "\n";
            std::remove (temporary.c_str());
            return 1;
        }
    }

    if (std::rename (temporary.c_str(), path.c_str()) != 0)
    {
        std::cerr << "cannot replace " << path << "\n";
        std::remove (temporary.c_str());
        return 1;
    }

    return 0;
}
