#include "process.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Tells whether the entry "NAME=value" sets one of names.
bool names_one_of(const std::string &entry, const std::vector<std::string> &names) {
  for (const std::string &name : names)
    if (entry.compare(0, name.size() + 1, name + "=") == 0) return true;
  return false;
}

}  // namespace

#if defined(_WIN32)

// The exit code that a test's child gives when it killed itself.
constexpr DWORD kKilledExitCode = 0xC0DE0009;

namespace {

// The UTF-16 form of a UTF-8 text.
std::wstring wide(const std::string &text) {
  int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring out(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, &out[0], n);
  return out;
}

// Quotes one argument as the C runtime reads arguments back.
std::wstring quoted_argument(const std::wstring &arg) {
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// The environment block: this process's own, changed as asked.
std::wstring environment_block(const std::vector<std::string> &set_env,
                               const std::vector<std::string> &unset_env) {
  std::vector<std::string> names = unset_env;
  for (const std::string &e : set_env) names.push_back(e.substr(0, e.find('=')));
  std::wstring block;
  wchar_t *own = GetEnvironmentStringsW();
  for (const wchar_t *p = own; *p; p += wcslen(p) + 1) {
    std::wstring entry = p;
    int n = WideCharToMultiByte(CP_UTF8, 0, p, -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_UTF8, 0, p, -1, &narrow[0], n, nullptr, nullptr);
    if (names_one_of(narrow, names)) continue;
    block += entry;
    block += L'\0';
  }
  FreeEnvironmentStringsW(own);
  for (const std::string &e : set_env) {
    block += wide(e);
    block += L'\0';
  }
  block += L'\0';
  return block;
}

}  // namespace

// Starts the child with CreateProcessW and inheritable standard handles;
// there is no other user to start it as.
Process start_process(const std::vector<std::string> &argv, const std::string &dir,
                      const std::string &out_path, const std::vector<std::string> &set_env,
                      const std::vector<std::string> &unset_env, int run_as) {
  if (run_as >= 0) return {-1};
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE in = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                          OPEN_EXISTING, 0, nullptr);
  // The file of a child that was just killed may stay in use, or pending
  // its delete, for a moment after the child ended.
  HANDLE out = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && out == INVALID_HANDLE_VALUE; ++attempt) {
    if (attempt > 0) Sleep(20);
    out = CreateFileW(wide(out_path).c_str(), GENERIC_WRITE,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                      CREATE_ALWAYS, 0, nullptr);
  }
  std::wstring line;
  for (const std::string &a : argv) line += (line.empty() ? L"" : L" ") + quoted_argument(wide(a));
  std::wstring env = environment_block(set_env, unset_env);
  STARTUPINFOW startup;
  memset(&startup, 0, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in;
  startup.hStdOutput = out;
  startup.hStdError = out;
  PROCESS_INFORMATION child;
  // Under wine a start can fail for a moment while many programs start at
  // once, or the program was just linked; such a start is tried again.
  bool started = false;
  for (int attempt = 0; attempt < 50 && !started && in != INVALID_HANDLE_VALUE &&
                        out != INVALID_HANDLE_VALUE;
       ++attempt) {
    if (attempt > 0) {
      fprintf(stderr, "start of %s failed with error %lu; trying again\n", argv[0].c_str(),
              GetLastError());
      Sleep(100);
    }
    started = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE,
                             CREATE_UNICODE_ENVIRONMENT, &env[0], wide(dir).c_str(), &startup,
                             &child) != 0;
  }
  if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
  if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
  if (!started) return {-1};
  CloseHandle(child.hThread);
  return {reinterpret_cast<long long>(child.hProcess)};
}

// Waits for the child and reads its exit code.
ProcessEnd wait_process(Process p) {
  if (p.id < 0) return {-1, 0};
  HANDLE h = reinterpret_cast<HANDLE>(p.id);
  WaitForSingleObject(h, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(h, &code);
  CloseHandle(h);
  if (code == kKilledExitCode) return {-1, kKillSignal};
  return {static_cast<int>(code), 0};
}

// The process id behind the handle.
long process_number(Process p) {
  return p.id < 0 ? -1 : static_cast<long>(GetProcessId(reinterpret_cast<HANDLE>(p.id)));
}

// Adds up the kernel and user times of this process.
double process_cpu_seconds() {
  FILETIME created, ended, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
  auto seconds = [](const FILETIME &t) {
    return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
  };
  return seconds(kernel) + seconds(user);
}

// Ends the process with the code that stands for a kill.
void kill_this_process() {
  TerminateProcess(GetCurrentProcess(), kKilledExitCode);
  std::_Exit(137);
}

#else

extern char **environ;

// Forks; the child sends its outputs to the file, becomes the user
// asked for and execs.
Process start_process(const std::vector<std::string> &argv, const std::string &dir,
                      const std::string &out_path, const std::vector<std::string> &set_env,
                      const std::vector<std::string> &unset_env, int run_as) {
  std::vector<std::string> names = unset_env;
  for (const std::string &e : set_env) names.push_back(e.substr(0, e.find('=')));
  std::vector<std::string> env;
  for (char **e = environ; *e; ++e)
    if (!names_one_of(*e, names)) env.emplace_back(*e);
  env.insert(env.end(), set_env.begin(), set_env.end());
  std::vector<std::string> args = argv;
  pid_t pid = fork();
  if (pid == 0) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(127);
    if (run_as >= 0 && (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(run_as)) != 0 ||
                        setuid(static_cast<uid_t>(run_as)) != 0))
      _exit(127);
    if (chdir(dir.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char *> arg_pointers;
    for (auto &a : args) arg_pointers.push_back(a.data());
    arg_pointers.push_back(nullptr);
    std::vector<char *> env_pointers;
    for (auto &e : env) env_pointers.push_back(e.data());
    env_pointers.push_back(nullptr);
    execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
    _exit(127);
  }
  return {pid < 0 ? -1 : static_cast<long long>(pid)};
}

// Reaps the child.
ProcessEnd wait_process(Process p) {
  int status = 0;
  pid_t pid = static_cast<pid_t>(p.id);
  if (p.id < 0 || waitpid(pid, &status, 0) != pid) return {-1, 0};
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

// The child's process id.
long process_number(Process p) { return static_cast<long>(p.id); }

// Reads this process's resource use.
double process_cpu_seconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return use.ru_utime.tv_sec + use.ru_stime.tv_sec +
         (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// Kills this process with SIGKILL.
void kill_this_process() {
  kill(getpid(), SIGKILL);
  _exit(137);
}

#endif
