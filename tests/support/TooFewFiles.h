#pragma once

// open(), openat() and opendir() as the C library has them, but for a folder of one name, which
// they refuse as a process out of file descriptors is refused (EMFILE), or a system out of them
// (ENFILE), in whichever thread opens it and however often. Linked into a test executable, they
// stand in for the library's in the whole process; built as a module (toofewfiles.so), LD_PRELOAD
// puts them in front of a program, which then takes the folder's name from VORNEX_REFUSED_FOLDER
// and the errno's from VORNEX_REFUSED_WITH ("EMFILE" or "ENFILE").
namespace testsupport {

/// From now on, refuses every opening of a path whose last name is `name` with `code`; an empty
/// name refuses none.
void RefuseOpeningFolder(const char* name, int code);

}  // namespace testsupport
