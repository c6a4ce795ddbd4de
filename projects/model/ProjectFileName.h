#pragma once
// The names of a project's own files in Documents: "<guid>_original.png", "_thumb",
// "_project" and "_edited", where the guid is a canonical UUID string. The store model
// reads them to tell an empty store beside project files from a new one; the project
// classes make and check them.

#include <string>

namespace tintora::projectfiles {

// Whether `guid` is a UUID in its canonical spelling (upper case, hyphenated).
bool isCanonicalGuid(const std::string& guid);
// The guid of a project's own file name; empty for any other name.
std::string projectFileGuid(const std::string& fileName);

} // namespace tintora::projectfiles
