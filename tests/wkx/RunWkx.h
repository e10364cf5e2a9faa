#pragma once
// Runs wkx's commands: in-process with streams in memory, or the built program as a user
// would, capturing what it writes.
#include "commands/Commands.h"
#include "commands/ToolFiles.h"
#include "support/TempDir.h"

#include "persist/stream/TMemoryStream.h"

#include <chrono>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

struct TWkxRun {
    int ExitCode = -1; // -1 when it did not end by itself within ten seconds
    std::string Out;
    std::string Err;
};

// Runs wkx with standard input read from stdinPath and standard output written to
// stdoutPath (captured into Out when empty).
inline TWkxRun RunWkxWith(std::vector<std::string> arguments, const std::string& stdinPath,
                          std::string stdoutPath = "") {
    TTempDir io;
    const bool capture = stdoutPath.empty();
    if (capture)
        stdoutPath = (io / "out").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT, 0600);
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
        // A wkx that waits for input that never comes must not hang the tests.
        for (int tick = 0; waitpid(pid, &status, WNOHANG) == 0; ++tick) {
            if (tick == 1000) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        run.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (capture)
        run.Out = ReadFileBytes(io / "out");
    run.Err = ReadFileBytes(io / "err");
    return run;
}

// Runs the command line in-process with the bytes as standard input.
inline TWkxRun RunWkx(const std::vector<std::string>& arguments, const std::string& input = "") {
    TMemoryStream in, out, err;
    in.WriteBuffer(input.data(), static_cast<std::int64_t>(input.size()));
    in.SetPosition(0);
    TConsole console{in, out, err};
    TWkxRun run;
    run.ExitCode = RunCommandLine(arguments, console);
    run.Out = std::string(out.View());
    run.Err = std::string(err.View());
    return run;
}

// Runs the built program with the arguments and the bytes as standard input.
inline TWkxRun RunWkxProgram(std::vector<std::string> arguments, const std::string& input = "") {
    TTempDir io;
    WriteFileBytes(io / "in", input);
    return RunWkxWith(std::move(arguments), (io / "in").string());
}
