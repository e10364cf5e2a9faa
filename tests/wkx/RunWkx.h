#pragma once
// Runs the built wkx as a user would, capturing what it writes.
#include "support/TempDir.h"

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct TWkxRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

// Runs wkx with the arguments and the bytes as standard input.
inline TWkxRun RunWkx(std::vector<std::string> arguments, const std::string& input = "") {
    TTempDir io;
    WriteFileBytes(io / "in", input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, (io / "in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (io / "out").c_str(), O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (io / "err").c_str(), O_WRONLY | O_CREAT, 0600);
    std::string program = WK_BINARY_DIR "/bin/wkx";
    std::vector<char*> argv{program.data()};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    TWkxRun run;
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.Out = ReadFileBytes(io / "out");
    run.Err = ReadFileBytes(io / "err");
    return run;
}
