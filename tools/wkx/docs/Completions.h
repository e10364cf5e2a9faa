#pragma once
// wkx's completion scripts for bash and zsh, made from the commands' declarations: every
// command, its options, the values an option takes, file names everywhere else.
#include "commands/Commands.h"

#include <span>
#include <string>

// The script bash-completion loads for wkx (UTF-8).
std::string BashCompletion(std::span<const TCommand* const> commands);
// The script zsh's completion system loads as _wkx (UTF-8); the descriptions are the
// options' help lines and the commands' synopses.
std::string ZshCompletion(std::span<const TCommand* const> commands);
