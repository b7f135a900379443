#pragma once

#include <QString>

namespace rt {

// The program folder: the process's current folder (the client is started in
// it and every relative path of the scripts is taken from it).
QString programFolder();

// Maps a path as the scripts write it onto this file system:
// - "\" and "/" both separate; a leading "\" means the program folder
//   ("\Database\Database.mdb"), as does a path without one ("Style/x.txt");
//   a share name ("\\server\share\x") is no exception: shares are mounted
//   and named by their POSIX path here;
// - a drive path ("c:\TarvoLog.txt") keeps only its file name, in the program
//   folder: there are no drives here, and nothing outside the program folder
//   is ours to write;
// - an absolute POSIX path (what programFolder() and currentDirectory() give,
//   so also gs_path + "\System.ini") stays where it is;
// - each component that exists is found without regard to case ("DataBase"
//   finds an existing "database"); from the first one that does not exist on,
//   the given spelling is kept;
// - ".." never leaves the program folder for a relative path: it stops there.
// The result is absolute and cleaned; an empty path gives "".
QString resolvePath(const QString& windowsPath);

} // namespace rt
