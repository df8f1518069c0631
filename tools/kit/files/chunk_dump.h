// A readable listing of a chunk file's header and directory, for the chunk_dump tool.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Parses the bytes on its own (no data-file lookup), both header forms. A damaged file gives
// the listing up to the fault and a line saying what is wrong; ok is false then.
std::string describeChunkFile(const std::vector<uint8_t>& bytes, bool* ok = nullptr);
