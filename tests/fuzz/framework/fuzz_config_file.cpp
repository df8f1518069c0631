// Arbitrary "qfn.ini" files: every typed read stays within the file, and a rewrite sets its key
// without changing what any other key reads.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "framework/files/config_file.h"
#include "tests/fuzz/fuzz_input_dir.h"

namespace {

std::string valueOf(const ConfigFile& config, const char* key) {
    std::unique_ptr<char[]> value = config.getValue(key);
    return value ? std::string(value.get()) : std::string("<none>");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (enterFuzzDirectory(), true);
    (void)ready;
    writeFuzzFile("qfn.ini", data, size);
    ConfigFile config("qfn.ini");
    const char* const keys[] = {"Sound", "Realism", "CommPort", "Phone", ""};
    std::string before[sizeof keys / sizeof keys[0]];
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
        int number = 0;
        config.getBool(keys[i], true);
        config.getInt(keys[i], number);
        before[i] = valueOf(config, keys[i]);
    }
    // Written, the file holds the setting; refused by the system, it is as it was (below).
    const int refused = config.setValue("Music", "Off");
    if (!refused && valueOf(config, "Music") != "Off") abort();
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i)
        if (valueOf(config, keys[i]) != before[i]) abort();
    return 0;
}
