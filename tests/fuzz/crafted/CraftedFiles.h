// Files of the framework's own formats made from nothing, for the file
// readers' fuzz targets: a package whose every entry is the whole package,
// a ZXML block of a few kilobytes holding a deep tree with many leaves, and
// ZXML blocks of tens of kilobytes holding the most text a block may hold.
#ifndef VELM_TESTS_FUZZ_CRAFTED_CRAFTEDFILES_H
#define VELM_TESTS_FUZZ_CRAFTED_CRAFTEDFILES_H

#include <cstddef>
#include <string>

namespace crafted {

// A package ("QVPK") of about bytes bytes whose directory fills it: every
// entry (named by its number) starts at 0 and spans the whole package, so
// reading each entry whole reads the package once per entry.
std::string PackageOfWholeEntries(size_t bytes);

// An XML document as a "ZXML" block: depth elements nested one in the
// other, the innermost holding leaves empty elements.
std::string DeepZxml(int depth, int leaves);

// A "ZXML" block of unit repeated to (at most) bytes bytes of text.
std::string RepeatedZxml(const std::string& unit, size_t bytes);

// text packed as a "ZXML" block.
std::string Zxml(const std::string& text);

}  // namespace crafted

#endif  // VELM_TESTS_FUZZ_CRAFTED_CRAFTEDFILES_H
