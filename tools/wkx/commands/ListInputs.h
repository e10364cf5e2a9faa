#pragma once
// The gift lists of the commands that read several (diff, merge): each read as every command
// reads a gift list file, and a failure names the file it happened in.
#include "commands/ToolFiles.h"

#include <initializer_list>
#include <string>
#include <string_view>

class TForm1Tree;

// LoadGiftListInput; a failure that does not name the file is raised again as Exception
// "<file>: <message>".
TFileIdentity LoadNamedGiftList(const std::string& path, TForm1Tree& form, TConsole& console);

// The file as messages name it (Windows-1252).
std::string ShownFileName(std::string_view path);

// TUsageError when more than one of the files is standard input ("-").
void RefuseSeveralStandardInputs(std::initializer_list<std::string_view> paths);
