// Runs a program one instruction at a time and prints the names of the functions it runs, in
// the order it first runs them: the linker's order for the code a start needs.
// Usage: first_runs PROGRAM [ARGUMENTS...]  (PROGRAM static and not position-independent, so
// that its code lies where its symbol table says)
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

struct Function {
    std::uint64_t start;
    std::uint64_t size;
    std::string name;
};

// The program's functions by address, from its symbol table.
std::vector<Function> functionsOf(const std::string& program) {
    const std::string command = "nm -n -S --defined-only '" + program + "'";
    FILE* nm = popen(command.c_str(), "r");
    if (!nm) throw std::runtime_error("cannot run nm");
    std::vector<Function> functions;
    char line[4096];
    while (std::fgets(line, sizeof line, nm)) {
        std::istringstream fields(line);
        std::string address, size, type, name;
        if (!(fields >> address >> size >> type >> name)) continue;  // no size: not code
        if (type.size() == 1 && std::string("tTwWiI").find(type[0]) != std::string::npos)
            functions.push_back(
                {std::stoull(address, nullptr, 16), std::stoull(size, nullptr, 16), name});
    }
    if (pclose(nm) != 0 || functions.empty()) throw std::runtime_error("nm found no functions");
    return functions;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: first_runs PROGRAM [ARGUMENTS...]\n";
        return 2;
    }
    const std::vector<Function> functions = functionsOf(argv[1]);
    std::vector<bool> seen(functions.size());
    std::vector<std::size_t> firstRuns;  // indices of `functions`, in the order first run

    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);  // stopped at the exec
    while (WIFSTOPPED(status)) {
        user_regs_struct registers{};
        ptrace(PTRACE_GETREGS, child, nullptr, &registers);
        const auto next = std::upper_bound(
            functions.begin(), functions.end(), registers.rip,
            [](std::uint64_t address, const Function& f) { return address < f.start; });
        const auto index = static_cast<std::size_t>(next - functions.begin()) - 1;
        // Outside every function: the kernel's own page of code, or padding.
        if (next != functions.begin() &&
            registers.rip < functions[index].start + functions[index].size) {
            if (!seen[index]) firstRuns.push_back(index);
            seen[index] = true;
        }
        if (ptrace(PTRACE_SINGLESTEP, child, nullptr, nullptr) != 0) break;
        if (waitpid(child, &status, 0) != child) break;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::cerr << "first_runs: the program did not end well\n";
        return 1;
    }

    // Local functions of several files may share a name, and the linker lays out the section
    // of every one of that name where the list puts it. The C libraries' objects hold all
    // their functions in one section, so a C name is listed only when every function of that
    // name ran, lest it bring a large object that never runs (scanf's beside printf's helper
    // read_int). C++ code is compiled with a section for each function, and its clones that
    // share a name (a file's own copy of a string constructor) are listed together.
    std::unordered_map<std::string, int> copies, ran;
    for (const Function& f : functions) ++copies[f.name];
    for (const std::size_t index : firstRuns) ++ran[functions[index].name];
    std::unordered_set<std::string> listed;
    for (const std::size_t index : firstRuns) {
        const std::string& name = functions[index].name;
        const bool cxx = name.starts_with("_Z");
        if ((cxx || ran[name] == copies[name]) && listed.insert(name).second)
            std::cout << name << '\n';
    }
    return 0;
}
