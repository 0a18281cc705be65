/*
 * Turns --audio-sample and --subtitle-sample arguments into requests and carries each one out by
 * running the trovik-sample helper as a child process. writeSample finds the helper and builds its
 * eight arguments. It sends the child's stderr into a pipe and reads it until the child closes it,
 * then waits for the exit status. The collected text becomes the result's messages whether the
 * child succeeded or failed.
 */
#include "cli/sample_request.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "cli/stream_choice.h"
#include "cli/usage_error.h"

extern char** environ;

namespace cli {

namespace {

// trovik-sample beside trovik-cli (the build), else where the package installs it.
std::string helperPath() {
    std::error_code error;
    // The folder of the running binary comes from the Linux /proc link; a failure is left in
    // `error` and is not reported.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path folder = self.parent_path();
    for (const std::filesystem::path& candidate :
         {folder / "trovik-sample", folder / ".." / "libexec" / "trovik" / "trovik-sample"}) {
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    // Empty when neither candidate is executable; writeSample turns that into a not-installed
    // result.
    return {};
}

std::string number(double value) {
    std::ostringstream text;
    // Seventeen significant digits let the helper's std::stod read back the same double:
    // 1234.56789 stays 1234.56789 instead of the default six-digit 1234.57.
    text.precision(17);
    text << value;
    return text.str();
}

}  // namespace

SampleRequest parseSample(const std::string& option, const std::string& text,
                          SampleRequest::Kind kind) {
    // Audio offers 8 lists and subtitles 32. An empty FILE, as in "3=", is refused the same way as
    // a bad K.
    const int lists = kind == SampleRequest::kAudio ? 8 : 32;
    const std::optional<StreamChoice> choice = streamChoice(text, lists);
    if (!choice || choice->value.empty()) {
        throw UsageError(option + " " + text + ": K must be a stream number from 1 to " +
                         std::to_string(lists) + ", followed by =FILE");
    }
    return {kind, choice->k, choice->value};
}

SampleResult writeSample(const SampleRequest& request, const std::string& disc, int titleSet,
                         double startSeconds) {
    const std::string helper = helperPath();
    if (helper.empty())
        return {false, "trovik-sample, which decodes the samples, is not installed"};
    // Once the scan has set onDisc, K goes to the helper as the disc's number, and the option's
    // number is kept as SHOWN for the helper's messages.
    const std::array<std::string, 8> words = {
        helper,
        disc,
        std::to_string(titleSet),
        request.kind == SampleRequest::kAudio ? "audio" : "subtitle",
        std::to_string(request.onDisc != 0 ? request.onDisc : request.stream),
        std::to_string(request.stream),
        number(startSeconds),
        std::filesystem::absolute(request.file).string()};
    // Value-initialised, so the ninth entry stays null and ends the argument vector that
    // posix_spawn expects.
    std::array<char*, 9> argv{};
    for (std::size_t i = 0; i < words.size(); ++i) argv[i] = const_cast<char*>(words[i].c_str());

    int messages[2];
    if (::pipe(messages) != 0) return {false, std::string("pipe: ") + std::strerror(errno)};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stderr becomes the pipe's write end and the read end is closed, so only the
    // parent holds the read end.
    posix_spawn_file_actions_adddup2(&actions, messages[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, messages[0]);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, helper.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(messages[1]);
    std::string message;
    if (spawned == 0) {
        char buffer[4096];
        ssize_t got = 0;
        // Everything is read before waiting, because a child blocked on a full pipe would never
        // exit. EINTR retries; end-of-file or any other error stops the loop.
        while ((got = ::read(messages[0], buffer, sizeof buffer)) > 0 ||
               (got < 0 && errno == EINTR)) {
            if (got > 0) message.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(messages[0]);
    // posix_spawn returns the error number rather than setting errno.
    if (spawned != 0) return {false, helper + ": " + std::strerror(spawned)};
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    while (!message.empty() && message.back() == '\n') message.pop_back();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {true, message};
    // A nonzero exit or a death by signal counts as failure; a child that printed nothing gets a
    // generic message.
    return {false, message.empty() ? "trovik-sample failed" : message};
}

}  // namespace cli
