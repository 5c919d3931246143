// Settings and model readers open files by name in the working directory, so
// each fuzz target runs in a private directory of its own and hands every
// input to the reader as a real file.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// Makes a fresh directory under the system's temporary folder and enters it.
// Called once per process, from LLVMFuzzerInitialize; removed again at exit.
void EnterPrivateDirectory();

// Replaces the file name with exactly the bytes of the input.
void WriteInputFile(const char* name, const uint8_t* data, size_t size);

// True while the file name still holds exactly the bytes of the input: the
// readers never rewrite a file that exists.
bool FileStillHolds(const char* name, const uint8_t* data, size_t size);

}  // namespace fuzz
