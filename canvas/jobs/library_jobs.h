#pragma once

#include <string>

class Library;

// The job that gives a view a library made from a layout file: the import into a new library.
// It throws Error; the view shows it.

enum class LayoutFormat { kGds, kOasis };

// Reads the layout file at path into library, a new library of its own directory, which is
// created when missing once the file has opened. GDSII is read as gzip when its name ends in
// ".gz"; OASIS is always read plain. The import holds the directory's lock from before its first
// write: a directory that another process holds is refused (Error(kTagLibLock, ...)), and so is
// one that holds a library (Error(kTagLibOut, HoldsLibraryRefusal)). After a failure the files
// the import wrote are removed, and the directory too when the import created it and nothing
// else is in it; a directory that existed before stays with what it held.
void ImportLayout(LayoutFormat format, const std::string& path, Library& library);

// The "Wrong Usage" refusal of a new library or an import in a directory that holds a library:
// writing there would write over a library that a window may show.
std::string HoldsLibraryRefusal(const std::string& directory);
