// A dictionary program run without a shell, and what went wrong with the run.
#include "tools/vocab_check/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vm {

// The order of the steps matters: the input is complete in its file before the start, and the pipe
// is read to its end before waitpid. Waiting first would stall both processes once the child had
// filled the pipe. Each early return leaves ending at notStarted with startError set.
ChildResult runChild(const std::string& path, const std::vector<std::string>& args,
                     const std::string& input) {
    ChildResult result;
    std::FILE* in = std::tmpfile();
    if (in == nullptr) {
        result.startError = errno;
        return result;
    }
    std::fwrite(input.data(), 1, input.size(), in);
    // The child reads through the descriptor, not through this stream, so bytes still in the stdio
    // buffer would be missing from its input. The rewind is needed because the duplicated
    // descriptor shares the file offset, which now stands at the end.
    std::fflush(in);
    std::rewind(in);

    int output[2];
    if (::pipe(output) != 0) {
        result.startError = errno;
        std::fclose(in);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ::fileno(in), STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    // argv holds pointers into these copies, since posix_spawn wants char* and args is const. The
    // copies must therefore stay unchanged until the call has returned.
    std::vector<std::string> owned = args;
    std::vector<char*> argv;
    for (std::string& a : owned) argv.push_back(a.data());
    argv.push_back(nullptr);
    char* envp[] = {nullptr};

    pid_t child = 0;
    int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), envp);
    // The parent's copy of the write end has to go before the reading starts: while it is open,
    // read never returns 0 and the loop below would not end.
    posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::fclose(in);
    // posix_spawn returns the error number itself, so errno is not consulted here.
    if (spawned != 0) {
        result.startError = spawned;
        ::close(output[0]);
        return result;
    }
    char buffer[4096];
    for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0) break;
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        result.startError = errno;
        return result;
    }
    if (WIFEXITED(status)) {
        result.ending = ChildResult::Ending::exited;
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.ending = ChildResult::Ending::signalled;
        result.signal = WTERMSIG(status);
    }
    return result;
}

std::string failureOf(const ChildResult& result, const std::string& path) {
    switch (result.ending) {
        case ChildResult::Ending::notStarted: {
            if (result.startError == ENOENT) return path + " non c'\u00e8";
            // A number without a known name gives null, and the message then shows the number
            // instead.
            const char* name = strerrorname_np(result.startError);
            return path + " non si \u00e8 potuto avviare (" +
                   (name != nullptr ? std::string(name) : std::to_string(result.startError)) + ")";
        }
        case ChildResult::Ending::exited:
            if (result.status == 0) return "";
            return path + " \u00e8 finito con lo stato " + std::to_string(result.status);
        case ChildResult::Ending::signalled: {
            const char* name = sigabbrev_np(result.signal);
            return path + " \u00e8 stato fermato dal segnale " + std::to_string(result.signal) +
                   (name != nullptr ? " (SIG" + std::string(name) + ")" : std::string());
        }
    }
    return path + " non si \u00e8 potuto eseguire";
}

}  // namespace vm
