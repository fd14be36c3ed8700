#pragma once

// What the Windows file-system files share among themselves: the error, the code-page
// conversion, the working directory in UTF-16 and the pieces FileSystem is made of. Nothing
// outside src/platform includes it.

#include <windows.h>

#include <memory>
#include <string>

#include "platform/FileSystem.h"

namespace platform {

// FileSystemWin32.cpp
/// `error` as the system's error `code` makes it.
void SetFromCode(SystemError& error, DWORD code);
void SetFromLastError(SystemError& error);
/// `wide` in the ANSI code page, the bytes the program file holds. False where a character has no
/// form there: no best-fit stand-in (ü for ǖ) and no default character ('?') is taken for one.
bool ToAnsi(const wchar_t* wide, int length, std::string& ansi);
/// The working directory in UTF-16, as Windows keeps it: the ANSI call puts '?' for what the code
/// page lacks.
bool WideCurrentDirectory(std::wstring& directory, SystemError& error);

// FoldersWin32.cpp: what FileSystem::FindEntries() and OpenCurrentDirectory() give.
std::unique_ptr<DirectorySearch> FindCurrentDirectoryEntries(const char* pattern,
                                                             SystemError& error);
std::unique_ptr<Folder> OpenCurrentDirectoryFolder(SystemError& error);

// ReplacementFileWin32.cpp: what FileSystem::MayReplace() and CreateReplacement() do.
bool OldFileMayBeReplaced(const char* name, SystemError& error);
std::unique_ptr<ReplacementFile> CreateReplacementFile(const char* name, SystemError& error);

}  // namespace platform
