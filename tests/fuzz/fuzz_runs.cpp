// libFuzzer target: any bytes as an Olex source (plain and gzip) and as a ROVA
// source, through both conversion runs. Build with clang and
// -fsanitize=fuzzer,address,undefined; see tests/fuzz/README.md.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "frontend.h"
#include "globals.h"
#include "olextorova.h"
#include "rovatoolex.h"

namespace {

class QuietFrontEnd : public dedevuru::FrontEnd {
public:
    void Message(const std::string&) override {}
    void Warning(const std::string&) override {}
    dedevuru::Answer Question(const std::string&, unsigned, int) override { return dedevuru::Answer::Yes; }
    void Progress(const std::string&) override {}
};

std::string Folder() {
    static std::string folder = [] {
        char tmpl[] = "/tmp/dedevuru-fuzz-XXXXXX";
        return std::string(mkdtemp(tmpl)) + "/";
    }();
    return folder;
}

void Write(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QuietFrontEnd ui;
    dedevuru::FixedClock clock(45000);
    dedevuru::ConvContext ctx(ui, clock);
    ctx.MaxPoints = 50;
    const std::string dir = Folder();
    Write(dir + "in.olx", data, size);
    Write(dir + "in.gz", data, size);
    Write(dir + "in.gps", data, size);
    dedevuru::OlexToRova(ctx, dir + "in.olx", dir + "out1.gps");
    dedevuru::OlexToRova(ctx, dir + "in.gz", dir + "out2.gps");
    dedevuru::RovaToOlex(ctx, dir + "in.gps", dir + "out3.olx");
    // A second file with what the first left in the reader's memory.
    dedevuru::RovaToOlex(ctx, dir + "in.gps", dir + "out4.gz");
    return 0;
}
