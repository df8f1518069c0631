// Arbitrary bytes as a chunk file: the reader must refuse them with an Error or read them
// within their bounds.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/files/chunk_file.h"
#include "framework/core/error.h"
#include "framework/files/language.h"

namespace {
char inputPath[] = "/tmp/fuzz_chunk_XXXXXX";
void removeInput() { unlink(inputPath); }
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reader only needs the lookup's tables: mark them loaded and empty instead of
    // giving the fuzzer a language file, and give up on any missing file at once.
    languageTable.loaded = true;
    setDataFileRetryHook([](const char*, const char*) { return 1; });
    int fd = mkstemp(inputPath);
    if (fd < 0) abort();
    close(fd);
    atexit(removeInput);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = fopen(inputPath, "wb");
    if (!f) return 0;
    if (size) fwrite(data, 1, size, f);
    fclose(f);
    try {
        ChunkReader reader(inputPath, uint8_t(size ? data[size - 1] % 7 : 0));
        (void)reader.description();
        std::vector<uint8_t> buffer(4096);
        for (int i = 0; i < reader.directoryCount() && i < 64; ++i) {
            const ChunkDirectoryEntry& entry = reader.directoryEntry(i);
            try {
                reader.findChunk(entry.id);
                uint32_t n = entry.length < buffer.size() ? entry.length : uint32_t(buffer.size());
                reader.read(buffer.data(), n);
                reader.findChunk(entry.id);
                std::unique_ptr<char[]> text(reader.readString());
            } catch (const Error&) {
            }
        }
        reader.findChunk(fourCC('N', 'O', 'N', 'E'));
    } catch (const Error&) {
    }
    return 0;
}
