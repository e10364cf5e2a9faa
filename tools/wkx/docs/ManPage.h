#pragma once
// wkx's man page: the prose is written by hand, the synopsis and the headings of the commands
// and options are made from the commands' declarations, so they cannot drift from what wkx
// accepts. The page (scdoc) marks the places with comment lines:
//   "; synopsis"          every command's synopsis, in the order the page describes them
//   "; command NAME"      the command's heading; the hand-written description follows
//   "; more commands"     the commands the page does not describe: heading and their help
//   "; option NAME"       the option's heading and the commands that take it
//   "; more options"      the options the page does not describe: heading and their help
//   "; value NAME TEXT"   in this page a value or file called NAME is written TEXT
#include "commands/Commands.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// A page whose marks do not fit the declarations: a command or option that wkx does not
// have, a mark missing or given twice.
struct TManPageError {
    std::string Message;
};

struct TManPage {
    std::string Text;
    // What the page does not describe and took from wkx's help instead (in German).
    std::vector<std::string> Notes;
};

// The page with its marks replaced; page and result in UTF-8.
TManPage FillManPage(std::string_view page, std::span<const TCommand* const> commands);
