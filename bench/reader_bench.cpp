// File reader benchmark.
//
//   reader_bench [--repeat N] [MB...]
//       builds input for each reader of the file layer (XML, ZXML, string
//       table, preferences, package directory) at each size (default 1 and
//       8 MB), reads it N times (default 3) and prints the best time and the
//       time per MB. Every reader is meant to be linear: time per MB stays
//       flat as the input grows.
//   reader_bench --hostile [NAME...]
//       reads each crafted file (shapes that once cost the program far more
//       memory or time than their size) in a child process of its own and
//       prints its wall time, its peak resident memory and what the reader
//       made of it. A case that runs past 300 s is stopped and reported.
//
// The inputs are generated here; nothing is read from disk.
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/core/Settings.h"
#include "framework/core/TBlowfish.h"
#include "framework/core/files/FileSystem.h"
#include "framework/core/files/PackageDirectory.h"
#include "framework/core/files/PrefsChunks.h"
#include "framework/core/files/TPrefs.h"
#include "framework/core/files/TStringTable.h"
#include "framework/core/files/TXmlNode.h"

namespace {

const double kMegabyte = 1024.0 * 1024.0;
const char kKey[] = "Kq3vTz8Lm2Wx";
const int kHostileSeconds = 300;

// --- input builders -----------------------------------------------------------

void PutU16(std::string& out, uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}

void PutU32(std::string& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// A settings-like document: nested groups of elements with attributes, text
// and entity references.
std::string MakeXml(size_t bytes) {
    std::string out = "<?xml version=\"1.0\"?>\n<settings>\n";
    for (int group = 0; out.size() < bytes; ++group) {
        out += "  <group name=\"g" + std::to_string(group) + "\">\n";
        for (int i = 0; i < 20 && out.size() < bytes; ++i) {
            out += "    <item key=\"k" + std::to_string(i) + "\" value=\"text &amp; more &#65;\" n=" +
                   std::to_string(group * 20 + i) + ">words of text &lt;here&gt;</item>\n";
        }
        out += "  </group>\n";
    }
    out += "</settings>\n";
    return out;
}

std::string PackZxml(const std::string& text) {
    uLongf packedSize = compressBound(uLong(text.size()));
    std::vector<Bytef> packed(packedSize);
    if (compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(text.data()),
                  uLong(text.size()), 9) != Z_OK) {
        std::fprintf(stderr, "compress2 failed\n");
        std::exit(2);
    }
    std::string out = "ZXML";
    PutU32(out, uint32_t(packedSize));
    PutU32(out, uint32_t(text.size()));
    out.append(reinterpret_cast<const char*>(packed.data()), packedSize);
    return out;
}

// A workbook as the string-table tools write it: one row per label, a label
// cell and a text cell.
std::string MakeWorkbook(size_t bytes) {
    std::string out = "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n";
    for (int i = 0; out.size() < bytes; ++i) {
        out += "<Row><Cell><Data ss:Type=\"String\">LABEL_" + std::to_string(i) +
               "</Data></Cell><Cell><Data ss:Type=\"String\">Text number %1 of the game &amp; " +
               std::to_string(i) + "</Data></Cell></Row>\n";
    }
    out += "</Table></Worksheet></Workbook>\n";
    return out;
}

void PutChunk(std::string& out, const char* tag, const std::string& payload) {
    out.append(tag, 4);
    PutU32(out, uint32_t(payload.size()));
    out += payload;
}

std::string Encipher(const std::string& plain) {
    TBlowfish cipher{str(kKey)};
    std::vector<uint8_t> c =
        cipher.EncryptBuffer(reinterpret_cast<const uint8_t*>(plain.data()), int32_t(plain.size()));
    return std::string(c.begin(), c.end());
}

std::string IKeyChunk(const std::string& key) {
    std::string out;
    PutChunk(out, "IKEY", Encipher(key + '\0'));
    return out;
}

std::string UserChunk(uint32_t index) {
    std::string payload;
    PutU16(payload, index);
    std::string out;
    PutChunk(out, "USER", payload);
    return out;
}

// A preferences file: every user of one installation with many values.
std::string MakePrefs(size_t bytes) {
    std::string out = IKeyChunk("c:\\game\\") + IKeyChunk("c:\\game\\");
    const int32_t users = kPrefsMaxElementIndex;
    const size_t perUser = bytes / size_t(users + 1);
    for (int32_t u = 0; u <= users && out.size() < bytes; ++u) {
        out += UserChunk(uint32_t(u));
        size_t start = out.size();
        for (int k = 0; out.size() - start < perUser; ++k) {
            std::string key = "option" + std::to_string(k);
            std::string plain;
            PutU16(plain, uint32_t(key.size() + 1));
            plain += key + '\0' + "a value of some sixty characters, as options and names have" + '\0';
            PutChunk(out, "KVPR", Encipher(plain));
        }
    }
    return out;
}

std::string MakePackage(size_t bytes) {
    std::string out = "QVPK";
    PutU32(out, 0);
    uint32_t count = 0;
    while (out.size() < bytes) {
        std::string name = "images/tiles/tile" + std::to_string(count) + ".png";
        out.push_back(char(name.size()));
        out += name;
        PutU32(out, count * 100);
        PutU32(out, 100);
        ++count;
    }
    out[4] = char(count & 0xFF);
    out[5] = char((count >> 8) & 0xFF);
    out[6] = char((count >> 16) & 0xFF);
    out[7] = char((count >> 24) & 0xFF);
    return out;
}

// --- readers ------------------------------------------------------------------

size_t CountNodes(const TXmlNode& node) {
    size_t n = 1;
    for (const TXmlNode* child : node.GetChildren()) n += CountNodes(*child);
    return n;
}

std::string ReadXml(const std::string& input) {
    TXmlNode root;
    root.LoadFromBuffer(input.data(), int32_t(input.size()));
    return std::to_string(CountNodes(root) - 1) + " nodes";
}

std::string ReadStringTable(const std::string& input) {
    TStringTable table;
    table.LoadFromBuffer(input.data(), int32_t(input.size()));
    return std::to_string(table.GetCount()) + " strings";
}

std::string ReadPrefs(const std::string& input) {
    TPrefs prefs("bench:nosuch.dat", false);
    prefs.LoadFromBytes(input.data(), int32_t(input.size()));
    size_t elements = 0;
    for (const auto& section : prefs.GetSections()) elements += section.second.size();
    return std::to_string(prefs.GetSections().size()) + " sections, " + std::to_string(elements) +
           " elements";
}

std::string ReadPackage(const std::string& input) {
    std::vector<TPackageEntry> entries;
    ReadPackageDirectory(reinterpret_cast<const uint8_t*>(input.data()), input.size(), entries);
    return std::to_string(entries.size()) + " entries";
}

struct Reader {
    const char* name;
    std::function<std::string(size_t)> make;
    std::function<std::string(const std::string&)> read;
    bool bPacked;  // the size is that of the unpacked text
};

const Reader kReaders[] = {
    {"xml", MakeXml, ReadXml, false},
    {"zxml", [](size_t n) { return PackZxml(MakeXml(n)); }, ReadXml, true},
    {"stringtable", MakeWorkbook, ReadStringTable, false},
    {"prefs", MakePrefs, ReadPrefs, false},
    {"package", MakePackage, ReadPackage, false},
};

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

int RunSizes(const std::vector<double>& sizes, int repeat) {
    std::printf("%-12s %8s %10s %12s  %s\n", "reader", "MB", "best ms", "ms per MB", "result");
    for (const Reader& reader : kReaders) {
        for (double mb : sizes) {
            std::string input = reader.make(size_t(mb * kMegabyte));
            double megabytes = mb;
            if (!reader.bPacked) megabytes = double(input.size()) / kMegabyte;
            double best = 1e30;
            std::string result;
            for (int i = 0; i < repeat; ++i) {
                auto start = std::chrono::steady_clock::now();
                result = reader.read(input);
                double t = Seconds(start);
                if (t < best) best = t;
            }
            std::printf("%-12s %8.2f %10.1f %12.2f  %s\n", reader.name, megabytes, best * 1000,
                        best * 1000 / megabytes, result.c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}

// --- hostile files --------------------------------------------------------------

struct Hostile {
    const char* name;
    const char* shape;
    std::function<std::string()> make;
    std::function<std::string(const std::string&)> read;
};

std::string Repeat(const std::string& unit, size_t bytes) {
    std::string out;
    out.reserve(bytes + unit.size());
    while (out.size() < bytes) out += unit;
    return out;
}

const Hostile kHostile[] = {
    {"prefs-sections", "~416 KB of \"IKEY\" (new key) + \"USER\" 1024 pairs",
     [] {
         std::string out = IKeyChunk("c:\\game\\");
         for (int i = 0; out.size() < 416 * 1024; ++i) out += IKeyChunk("k" + std::to_string(i)) + UserChunk(1024);
         return out;
     },
     ReadPrefs},
    {"stringtable-rows", "1 MB of \"<Row>\" packed as a ZXML block",
     [] { return PackZxml(Repeat("<Row>", 1024 * 1024)); }, ReadStringTable},
    {"zxml-nodes", "64 MiB of \"<a/>\" packed as a ZXML block",
     [] { return PackZxml(Repeat("<a/>", 64u * 1024 * 1024)); }, ReadXml},
    {"xml-entities", "1.6 MB token of \"&#\" without ';'",
     [] { return "<a>" + Repeat("&#", 1600 * 1000) + "</a>"; }, ReadXml},
};

int RunHostile(const std::vector<std::string>& names) {
    std::printf("%-18s %10s %10s %12s  %s\n", "case", "file KB", "seconds", "peak RSS MB", "result");
    for (const Hostile& h : kHostile) {
        bool wanted = names.empty();
        for (const std::string& n : names) wanted = wanted || n == h.name;
        if (!wanted) continue;
        std::string input = h.make();
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) return 2;
        auto start = std::chrono::steady_clock::now();
        pid_t pid = fork();
        if (pid == 0) {
            close(pipeEnds[0]);
            alarm(kHostileSeconds);
            std::string result = h.read(input);
            ssize_t ignored = write(pipeEnds[1], result.data(), result.size());
            (void)ignored;
            _exit(0);
        }
        close(pipeEnds[1]);
        std::string result;
        char buffer[256];
        ssize_t n;
        while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) result.append(buffer, size_t(n));
        close(pipeEnds[0]);
        int status = 0;
        struct rusage usage;
        std::memset(&usage, 0, sizeof usage);
        wait4(pid, &status, 0, &usage);
        double seconds = Seconds(start);
        if (WIFSIGNALED(status)) {
            result = WTERMSIG(status) == SIGALRM ? "stopped after " + std::to_string(kHostileSeconds) + " s"
                                                 : "killed by signal " + std::to_string(WTERMSIG(status));
        }
        std::printf("%-18s %10.1f %10.2f %12.1f  %s  [%s]\n", h.name, double(input.size()) / 1024,
                    seconds, double(usage.ru_maxrss) / 1024, result.c_str(), h.shape);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    SetSetting(str("encryptionkey"), str(kKey));
    SetSetting(str("installkey"), str("c:\\game\\"));
    std::vector<double> sizes;
    std::vector<std::string> names;
    bool hostile = false;
    int repeat = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--hostile") == 0) {
            hostile = true;
        } else if (std::strcmp(argv[i], "--repeat") == 0 && i + 1 < argc) {
            repeat = std::atoi(argv[++i]);
        } else if (hostile) {
            names.push_back(argv[i]);
        } else {
            sizes.push_back(std::atof(argv[i]));
        }
    }
    if (hostile) return RunHostile(names);
    if (sizes.empty()) sizes = {1, 8};
    if (repeat < 1) repeat = 1;
    return RunSizes(sizes, repeat);
}
