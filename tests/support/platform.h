// What the tests need from the operating system besides loading (which the
// host kit's loader does): pages without access, and a process id for
// temporary file names.
#pragma once

#include <cstddef>
#include <string>

namespace gctest {

std::size_t pageSize();
// `size` bytes of address space without access; `allowReadWrite` opens a part.
char* reserveNoAccess(std::size_t size);
void allowReadWrite(char* at, std::size_t size);
void release(char* at, std::size_t size);

int processId();

}  // namespace gctest
