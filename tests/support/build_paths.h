#pragma once
// Where this checkout and its build live, for the test programs and benchmarks. Every test and
// benchmark file sees this header first (the build force-includes it), and QUILLRUN_SOURCE_DIR /
// QUILLRUN_BINARY_DIR name these calls rather than the paths themselves: the files then compile
// to the same objects in every clone, so a second checkout reuses the compiler cache.

const char* QuillrunSourceDir();
const char* QuillrunBinaryDir();

#define QUILLRUN_SOURCE_DIR QuillrunSourceDir()
#define QUILLRUN_BINARY_DIR QuillrunBinaryDir()
