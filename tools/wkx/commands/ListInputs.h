#pragma once
// The gift lists of the commands that read several (diff, merge): each read as every command
// reads a gift list file, and a failure names the file it happened in.
#include "commands/ToolFiles.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TForm1Tree;

// LoadGiftListInput; a failure that does not name the file is raised again as Exception
// "<file>: <message>".
TFileIdentity LoadNamedGiftList(const std::string& path, TForm1Tree& form, TConsole& console);

// LoadNamedGiftList for each (path, form), in order. When every path is a regular file they
// are read side by side on threads; the failure raised is the one the first failing file in
// order gives, as when they are read one after the other.
std::vector<TFileIdentity>
LoadNamedGiftLists(std::initializer_list<std::pair<const std::string*, TForm1Tree*>> lists,
                   TConsole& console);

// Tells the heap to keep what the rest of the run frees for its own later allocations, in
// one heap for all threads, instead of handing it back to the system: a command that reads
// several large lists and then builds more frees and takes hundreds of megabytes, and
// memory fetched anew from the system costs as much time as the work itself. Call it before
// any thread starts; the run ends with the command.
void KeepFreedMemoryForReuse();

// The file as messages name it (Windows-1252).
std::string ShownFileName(std::string_view path);

// TUsageError when more than one of the files is standard input ("-").
void RefuseSeveralStandardInputs(std::initializer_list<std::string_view> paths);
