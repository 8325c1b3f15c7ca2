// Build-time generator of the icon catalogue: reads the drawing file (command lists in the M/L/C/Z
// notation) and writes the icon enumeration and constant tables, so nothing is parsed at run time.
// It refuses any drawing that breaks the catalogue's rules, so a slip fails the build, not a test run.
//   vontel_icongen <drawings file> <output folder>
#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kGridSize = 24.0;
constexpr int kMaxDecimals = 3;
const std::set<std::string> kAllowedOpacities{"1", "0.85", "0.2"};
const char* const kWeights[] = {"outline", "fill", "duotone"};
constexpr int kWeightCount = 3;

struct Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Command {
    char op = 'M';
    std::vector<std::string> numbers; // kept as written so the tables hold the exact decimal text
};

struct Gradient {
    std::string name;
    std::string x0, y0, x1, y1;
    std::vector<std::uint32_t> colors;
    std::vector<std::string> locations;
};

struct Layer {
    bool filled = false;
    bool stroked = false;
    bool evenOdd = false;
    std::string opacity = "1";
    std::optional<std::uint32_t> fillRGB;
    int gradient = -1;
    int shape = -1; // index into the distinct command lists
};

struct Icon {
    std::string rawValue;
    std::string caseName;
    std::optional<std::string> sfSymbol;
    std::optional<std::vector<Layer>> weights[kWeightCount];
};

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// The case name is the raw value with each hyphen dropped and the letter after it capitalised;
// a hyphen before digits is simply dropped.
std::string caseNameOf(const std::string& raw) {
    std::string out;
    bool upper = false;
    for (char c : raw) {
        if (c == '-') {
            upper = true;
            continue;
        }
        out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

// The reverse rule of the raw values: capitals and digit runs that follow a letter get a hyphen.
std::string kebabOf(const std::string& caseName) {
    std::string out;
    for (std::size_t i = 0; i < caseName.size(); ++i) {
        const char c = caseName[i];
        const bool digit = std::isdigit(static_cast<unsigned char>(c));
        const bool prevLetter = i > 0 && std::isalpha(static_cast<unsigned char>(caseName[i - 1]));
        if (std::isupper(static_cast<unsigned char>(c))) {
            out += '-';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (digit && prevLetter) {
            out += '-';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

std::string cppEnumerator(const std::string& caseName) {
    static const std::set<std::string> keywords{"switch", "export", "delete", "new", "default", "case",
                                                "class", "template", "public", "private", "register"};
    return keywords.count(caseName) ? caseName + "_" : caseName;
}

// Plain decimals only ("12", "0.552"): the text goes into the tables as a C++ literal unchanged.
void checkNumber(const std::string& text, bool coordinate) {
    const auto dot = text.find('.');
    const bool plain = !text.empty() && std::isdigit(static_cast<unsigned char>(text.front())) &&
                       std::isdigit(static_cast<unsigned char>(text.back())) &&
                       text.find_first_not_of("0123456789.") == std::string::npos &&
                       text.find('.', dot == std::string::npos ? dot : dot + 1) == std::string::npos;
    if (!plain)
        throw Error("not a number: " + text);
    const double v = std::strtod(text.c_str(), nullptr);
    if (dot != std::string::npos && text.size() - dot - 1 > kMaxDecimals)
        throw Error("more than three decimals: " + text);
    if (dot != std::string::npos && text.back() == '0')
        throw Error("number not in its shortest form: " + text);
    if (coordinate && (v < 0 || v > kGridSize))
        throw Error("coordinate outside the grid: " + text);
    if (!coordinate && v > 1)
        throw Error("gradient location outside 0 to 1: " + text);
}

std::vector<Command> parseCommands(const std::string& text) {
    std::vector<Command> out;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, ';');) {
        const auto w = words(part);
        if (w.empty())
            throw Error("empty command in: " + text);
        if (w[0].size() != 1)
            throw Error("unknown command: " + w[0]);
        Command cmd;
        cmd.op = w[0][0];
        const std::size_t need = cmd.op == 'M' || cmd.op == 'L' ? 2 : cmd.op == 'C' ? 6 : cmd.op == 'Z' ? 0 : 99;
        if (need == 99)
            throw Error("unknown command: " + w[0]);
        if (w.size() - 1 != need)
            throw Error("wrong number of values after " + w[0] + " in: " + part);
        for (std::size_t i = 1; i < w.size(); ++i) {
            checkNumber(w[i], true);
            cmd.numbers.push_back(w[i]);
        }
        out.push_back(cmd);
    }
    if (out.empty() || out.front().op != 'M')
        throw Error("a path starts with M: " + text);
    return out;
}

// Filled layers hold closed subpaths only, and no layer mixes open and closed subpaths.
void checkSubpaths(const std::vector<Command>& commands, bool filled) {
    int open = 0;
    int closed = 0;
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (commands[i].op != 'M')
            continue;
        if (i + 1 >= commands.size() || commands[i + 1].op == 'M' || commands[i + 1].op == 'Z')
            throw Error("a subpath draws nothing");
        std::size_t j = i + 1;
        while (j < commands.size() && commands[j].op != 'M' && commands[j].op != 'Z')
            ++j;
        if (j < commands.size() && commands[j].op == 'Z') {
            ++closed;
            if (j + 1 < commands.size() && commands[j + 1].op != 'M')
                throw Error("drawing continues after Z without M");
        } else {
            ++open;
        }
    }
    if (filled && open > 0)
        throw Error("a filled layer has an open subpath");
    if (open > 0 && closed > 0)
        throw Error("a layer mixes open and closed subpaths");
}

std::string joinCommands(const std::vector<Command>& commands) {
    std::string out;
    for (const auto& c : commands) {
        if (!out.empty())
            out += "; ";
        out += c.op;
        for (const auto& n : c.numbers)
            out += " " + n;
    }
    return out;
}

class Catalogue {
public:
    void read(const std::string& file) {
        std::ifstream in(file);
        if (!in)
            throw Error("cannot read " + file);
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            try {
                readLine(trim(line));
            } catch (const Error& e) {
                throw Error(file + ":" + std::to_string(lineNo) + ": " + e.what());
            }
        }
        finish();
    }

    void write(const std::filesystem::path& dir) const {
        std::filesystem::create_directories(dir / "icons");
        writeIfChanged(dir / "icons" / "VaskIconCases.h", casesHeader());
        writeIfChanged(dir / "VaskIconTables.cpp", tablesSource());
    }

private:
    void readLine(const std::string& line) {
        if (line.empty() || line[0] == '#')
            return;
        const auto colon = line.find(':');
        const std::string head = trim(line.substr(0, colon));
        const std::string body = colon == std::string::npos ? std::string() : trim(line.substr(colon + 1));
        const auto w = words(head);
        if (w.empty())
            throw Error("a line starts with gradient, shape, icon, weight or layer: " + line);
        if (w[0] == "gradient")
            readGradient(w);
        else if (w[0] == "shape")
            readShape(w, body);
        else if (w[0] == "icon")
            readIcon(w);
        else if (w[0] == "weight")
            readWeight(w);
        else if (w[0] == "layer")
            readLayer(w, body);
        else
            throw Error("unknown line: " + line);
    }

    void readGradient(const std::vector<std::string>& w) {
        // gradient NAME from X,Y to X,Y stops RRGGBB@LOC …
        if (w.size() < 7 || w[2] != "from" || w[4] != "to" || w[6] != "stops")
            throw Error("gradient NAME from X,Y to X,Y stops RRGGBB@LOC …");
        Gradient g;
        g.name = w[1];
        auto point = [](const std::string& s, std::string& x, std::string& y) {
            const auto comma = s.find(',');
            if (comma == std::string::npos)
                throw Error("point X,Y expected: " + s);
            x = s.substr(0, comma);
            y = s.substr(comma + 1);
            checkNumber(x, true);
            checkNumber(y, true);
        };
        point(w[3], g.x0, g.y0);
        point(w[5], g.x1, g.y1);
        for (std::size_t i = 7; i < w.size(); ++i) {
            const auto at = w[i].find('@');
            if (at != 6)
                throw Error("stop RRGGBB@LOC expected: " + w[i]);
            g.colors.push_back(parseRGB(w[i].substr(0, 6)));
            const std::string loc = w[i].substr(at + 1);
            checkNumber(loc, false);
            g.locations.push_back(loc);
        }
        if (g.colors.empty())
            throw Error("a gradient needs stops");
        m_gradients.push_back(g);
    }

    void readShape(const std::vector<std::string>& w, const std::string& body) {
        if (w.size() != 2)
            throw Error("shape NAME: commands");
        if (m_namedShapes.count(w[1]))
            throw Error("shape defined twice: " + w[1]);
        m_namedShapes[w[1]] = internShape(parseCommands(body));
    }

    void readIcon(const std::vector<std::string>& w) {
        if (w.size() != 2 && !(w.size() == 4 && w[2] == "sf"))
            throw Error("icon RAW-VALUE [sf SYMBOL]");
        Icon icon;
        icon.rawValue = w[1];
        for (char c : icon.rawValue)
            if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) || c == '-'))
                throw Error("raw values are lower-case kebab-case: " + icon.rawValue);
        icon.caseName = caseNameOf(icon.rawValue);
        if (kebabOf(icon.caseName) != icon.rawValue)
            throw Error("raw value does not follow the kebab-case rule: " + icon.rawValue);
        if (!m_icons.empty() && !(m_icons.back().caseName < icon.caseName))
            throw Error("icons must be listed in alphabetical order of their case names: " + icon.rawValue);
        if (w.size() == 4)
            icon.sfSymbol = w[3];
        m_icons.push_back(icon);
        m_weight = -1;
    }

    void readWeight(const std::vector<std::string>& w) {
        if (m_icons.empty() || w.size() != 2)
            throw Error("weight NAME, after an icon");
        m_weight = -1;
        for (int i = 0; i < kWeightCount; ++i)
            if (w[1] == kWeights[i])
                m_weight = i;
        if (m_weight < 0)
            throw Error("unknown weight: " + w[1]);
        auto& slot = m_icons.back().weights[m_weight];
        if (slot)
            throw Error("weight given twice: " + w[1]);
        if (m_weight != 0 && !m_icons.back().weights[0])
            throw Error("the outline weight comes first");
        slot.emplace();
    }

    void readLayer(const std::vector<std::string>& w, const std::string& body) {
        if (m_weight < 0)
            throw Error("layer outside a weight");
        if (w.size() < 2)
            throw Error("layer KIND …: commands");
        Layer layer;
        if (w[1] == "stroke") {
            layer.stroked = true;
        } else if (w[1] == "fill") {
            layer.filled = true;
        } else if (w[1] == "fill+stroke") {
            layer.filled = layer.stroked = true;
        } else if (w[1] == "evenodd") {
            layer.filled = layer.evenOdd = true;
        } else {
            throw Error("unknown layer kind: " + w[1]);
        }
        for (std::size_t i = 2; i < w.size(); i += 2) {
            if (i + 1 >= w.size())
                throw Error("attribute without value: " + w[i]);
            if (w[i] == "opacity") {
                if (!kAllowedOpacities.count(w[i + 1]))
                    throw Error("opacity is 1, 0.85 or 0.2");
                layer.opacity = w[i + 1];
            } else if (w[i] == "rgb") {
                layer.fillRGB = parseRGB(w[i + 1]);
            } else if (w[i] == "gradient") {
                layer.gradient = gradientIndex(w[i + 1]);
            } else {
                throw Error("unknown attribute: " + w[i]);
            }
        }
        if ((layer.fillRGB || layer.gradient >= 0) && (layer.stroked || !layer.filled))
            throw Error("colours belong to fill-only layers");
        if (layer.fillRGB && layer.gradient >= 0)
            throw Error("a layer has a colour or a gradient, not both");
        layer.shape = resolveShape(body);
        checkSubpaths(m_shapes[layer.shape], layer.filled);
        m_icons.back().weights[m_weight]->push_back(layer);
    }

    int resolveShape(const std::string& body) {
        if (body.empty())
            throw Error("a layer needs a path");
        if (body[0] != '@')
            return internShape(parseCommands(body));
        const std::string ref = body.substr(1);
        if (ref.rfind("outline.", 0) == 0) {
            const auto& outline = m_icons.back().weights[0];
            const std::string digits = ref.substr(8);
            const bool numeric = !digits.empty() && digits.size() <= 3 &&
                                 digits.find_first_not_of("0123456789") == std::string::npos;
            const int index = numeric ? std::stoi(digits) : -1;
            if (m_weight == 0 || !outline || index < 0 || index >= static_cast<int>(outline->size()))
                throw Error("no such outline layer: " + body);
            return (*outline)[index].shape;
        }
        const auto it = m_namedShapes.find(ref);
        if (it == m_namedShapes.end())
            throw Error("unknown shape: " + body);
        return it->second;
    }

    int internShape(std::vector<Command> commands) {
        const std::string key = joinCommands(commands);
        const auto it = m_shapeIndex.find(key);
        if (it != m_shapeIndex.end())
            return it->second;
        m_shapes.push_back(std::move(commands));
        m_shapeIndex[key] = static_cast<int>(m_shapes.size()) - 1;
        return static_cast<int>(m_shapes.size()) - 1;
    }

    int gradientIndex(const std::string& name) const {
        for (std::size_t i = 0; i < m_gradients.size(); ++i)
            if (m_gradients[i].name == name)
                return static_cast<int>(i);
        throw Error("unknown gradient: " + name);
    }

    static std::uint32_t parseRGB(const std::string& hex) {
        if (hex.size() != 6 || hex.find_first_not_of("0123456789ABCDEF") != std::string::npos)
            throw Error("colour RRGGBB in upper-case hex expected: " + hex);
        return static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
    }

    void finish() {
        for (const auto& icon : m_icons) {
            if (!icon.weights[0] || icon.weights[0]->empty())
                throw Error(icon.rawValue + ": every icon draws an outline");
            if (icon.weights[1] && icon.weights[2])
                throw Error(icon.rawValue + ": no icon defines both fill and duotone");
            for (const auto& weight : icon.weights)
                if (weight && weight->empty())
                    throw Error(icon.rawValue + ": a weight without layers");
        }
    }

    std::string casesHeader() const {
        std::ostringstream out;
        out << "// Generated by vontel_icongen from the icon drawing file. Do not edit.\n"
               "#pragma once\n\n#include <array>\n#include <cstddef>\n#include <cstdint>\n\n"
               "namespace vontel::icons {\n\n"
               "// The icons in alphabetical order of their names; the underlying value is the icon's index.\n"
               "enum class VaskIcon : std::uint8_t {\n";
        for (const auto& icon : m_icons)
            out << "    " << cppEnumerator(icon.caseName) << ",\n";
        out << "};\n\ninline constexpr std::size_t kVaskIconCount = " << m_icons.size() << ";\n\n"
            << "inline constexpr std::array<VaskIcon, kVaskIconCount> kAllVaskIcons{\n";
        for (const auto& icon : m_icons)
            out << "    VaskIcon::" << cppEnumerator(icon.caseName) << ",\n";
        out << "};\n\n} // namespace vontel::icons\n";
        return out.str();
    }

    std::string tablesSource() const {
        std::ostringstream out;
        out << "// Generated by vontel_icongen from the icon drawing file. Do not edit.\n"
               "#include \"icons/VaskIconTables.h\"\n\nnamespace vontel::icons::tables {\n\n";

        std::vector<std::size_t> shapeStart;
        std::size_t total = 0;
        out << "const Command kCommands[] = {\n";
        for (const auto& shape : m_shapes) {
            shapeStart.push_back(total);
            for (const auto& c : shape) {
                out << "    {'" << c.op << "', {";
                for (std::size_t i = 0; i < 6; ++i)
                    out << (i ? ", " : "") << (i < c.numbers.size() ? c.numbers[i] : "0");
                out << "}},\n";
                ++total;
            }
        }
        out << "};\n\n";

        for (std::size_t g = 0; g < m_gradients.size(); ++g) {
            out << "static const std::uint32_t kGradientColors" << g << "[] = {";
            for (std::size_t i = 0; i < m_gradients[g].colors.size(); ++i)
                out << (i ? ", " : "") << "0x" << std::hex << std::uppercase << m_gradients[g].colors[i] << std::dec;
            out << "};\nstatic const double kGradientLocations" << g << "[] = {";
            for (std::size_t i = 0; i < m_gradients[g].locations.size(); ++i)
                out << (i ? ", " : "") << m_gradients[g].locations[i];
            out << "};\n";
        }
        out << "const Gradient kGradients[] = {\n";
        for (std::size_t g = 0; g < m_gradients.size(); ++g) {
            const auto& gr = m_gradients[g];
            out << "    {" << gr.x0 << ", " << gr.y0 << ", " << gr.x1 << ", " << gr.y1 << ", kGradientColors" << g
                << ", " << gr.colors.size() << ", kGradientLocations" << g << ", " << gr.locations.size() << "},\n";
        }
        if (m_gradients.empty())
            out << "    {0, 0, 0, 0, nullptr, 0, nullptr, 0},\n";
        out << "};\n\n";

        out << "const Layer kLayers[] = {\n";
        std::vector<std::array<int, kWeightCount>> firstLayer;
        int layerCount = 0;
        for (const auto& icon : m_icons) {
            std::array<int, kWeightCount> first{-1, -1, -1};
            for (int w = 0; w < kWeightCount; ++w) {
                if (!icon.weights[w])
                    continue;
                first[w] = layerCount;
                for (const auto& l : *icon.weights[w]) {
                    out << "    {" << shapeStart[l.shape] << ", " << m_shapes[l.shape].size() << ", "
                        << (l.filled ? "true" : "false") << ", " << (l.stroked ? "true" : "false") << ", "
                        << (l.evenOdd ? "true" : "false") << ", " << l.opacity << ", "
                        << (l.fillRGB ? "true" : "false") << ", 0x" << std::hex << std::uppercase
                        << l.fillRGB.value_or(0) << std::dec << ", " << l.gradient << "}, // "
                        << icon.rawValue << " " << kWeights[w] << "\n";
                    ++layerCount;
                }
            }
            firstLayer.push_back(first);
        }
        out << "};\n\n";

        out << "const Icon kIcons[] = {\n";
        for (std::size_t i = 0; i < m_icons.size(); ++i) {
            const auto& icon = m_icons[i];
            out << "    {\"" << icon.rawValue << "\", ";
            if (icon.sfSymbol)
                out << "\"" << *icon.sfSymbol << "\", ";
            else
                out << "nullptr, ";
            out << "{";
            for (int w = 0; w < kWeightCount; ++w)
                out << (w ? ", " : "") << firstLayer[i][w];
            out << "}, {";
            for (int w = 0; w < kWeightCount; ++w)
                out << (w ? ", " : "") << (icon.weights[w] ? icon.weights[w]->size() : 0);
            out << "}},\n";
        }
        out << "};\n\n} // namespace vontel::icons::tables\n";
        return out.str();
    }

    static void writeIfChanged(const std::filesystem::path& file, const std::string& content) {
        {
            std::ifstream in(file, std::ios::binary);
            if (in) {
                std::ostringstream old;
                old << in.rdbuf();
                if (old.str() == content)
                    return;
            }
        }
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out)
            throw Error("cannot write " + file.string());
    }

    std::vector<Gradient> m_gradients;
    std::vector<std::vector<Command>> m_shapes;
    std::map<std::string, int> m_shapeIndex;
    std::map<std::string, int> m_namedShapes;
    std::vector<Icon> m_icons;
    int m_weight = -1;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: vontel_icongen <drawings file> <output folder>\n";
        return 2;
    }
    try {
        Catalogue catalogue;
        catalogue.read(argv[1]);
        catalogue.write(argv[2]);
    } catch (const std::exception& e) {
        std::cerr << "vontel_icongen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
