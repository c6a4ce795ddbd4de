#pragma once
// The names of a project's own files in Documents: "<guid>_original.png", "_thumb",
// "_project" and "_edited", where the guid is a canonical UUID string. The store model
// reads them to tell an empty store beside project files from a new one; the project
// classes make and check them.
//
// A save that replaces files of a stored project keeps each replaced file as
// ".<name>.before" and names them all in ".<guid>.unfinished-save" until its rows are
// committed; the launch after a crash reads that note to put the kept files back or let
// them go.

#include <string>

namespace tintora::projectfiles {

// Whether `guid` is a UUID in its canonical spelling (upper case, hyphenated).
bool isCanonicalGuid(const std::string& guid);
// The guid of a project's own file name; empty for any other name.
std::string projectFileGuid(const std::string& fileName);

// ".<fileName>.before": the file as it was before the save under way replaced it.
std::string keptCopyName(const std::string& fileName);
// The name a kept copy stands for; empty for any other name.
std::string keptCopyTarget(const std::string& name);
// ".<guid>.unfinished-save": the note of a save of a stored project that has begun replacing
// its files and whose rows are not committed yet.
std::string unfinishedSaveName(const std::string& guid);
// The guid of such a note's name; empty for any other name.
std::string unfinishedSaveGuid(const std::string& name);

} // namespace tintora::projectfiles
