// Arbitrary "install.dat" and language files: the first two bytes give the length of the
// install file, the rest is the language file. Every text is read back within its bounds.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "framework/core/error.h"
#include "framework/files/byte_order.h"
#include "framework/files/language.h"

namespace {

char workDir[] = "/tmp/fuzz_language_XXXXXX";
std::string startDir;

void writeFile(const char* path, const uint8_t* data, size_t size) {
    FILE* f = fopen(path, "wb");
    if (!f) abort();
    if (size) fwrite(data, 1, size, f);
    fclose(f);
}

void cleanUp() {
    std::string dir = workDir;
    unlink((dir + "/install.dat").c_str());
    unlink((dir + "/qfn.bug").c_str());  // the first error of the run is reported there
    unlink((dir + "/dbdata/language.ENG").c_str());
    rmdir((dir + "/dbdata").c_str());
    rmdir(workDir);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char here[4096];
    if (!getcwd(here, sizeof here) || !mkdtemp(workDir)) abort();
    startDir = here;
    if (mkdir((std::string(workDir) + "/dbdata").c_str(), 0755) != 0) abort();
    atexit(cleanUp);
    setDataFileRetryHook([](const char*, const char*) { return 1; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    size_t installSize = bytes::le16(data);
    if (installSize > size - 2) installSize = size - 2;
    if (chdir(workDir) != 0) abort();
    writeFile("install.dat", data + 2, installSize);
    // The language code from install.dat may name another file; then the lookup gives up.
    writeFile("dbdata/language.ENG", data + 2 + installSize, size - 2 - installSize);
    resetLanguageForTest();
    try {
        for (int n = -1; n < 70; ++n) getString(int16_t(n));
        getString(0);
        (void)pathInInstallDir("art\\mice.SPR");
        (void)localizedFileName("dbdata\\ptr");
    } catch (const Error&) {
    }
    if (chdir(startDir.c_str()) != 0) abort();
    return 0;
}
