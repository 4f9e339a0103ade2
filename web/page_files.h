// The vocabulary's files in the page's program: a read-only folder in memory, filled with the
// files the page fetched before the program starts. The program opens and reads them with the
// C library's calls, as it does on a disk, and the browser's runtime needs no file system.
#pragma once

#include <string>

namespace vm {

// Puts a file at a relative path ("DATI/Frasi"); its folder is there from then on.
void addPageFile(const std::string& path, std::string bytes);

}  // namespace vm
