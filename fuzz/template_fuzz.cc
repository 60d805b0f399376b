// Shell quoting and template substitution over arbitrary values (input:
// the first value, a NUL, the second value). A quoted value run through
// /bin/sh as "printf %s <quoted>" comes back byte for byte, and a command
// line built from "printf %s ^s^d" prints exactly what the substitution
// rule says: the first "^d" of the text after the first substitution, the
// inserted value included, takes the second value. Values are paths and go
// in in native form, each backslash as '/'.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config_info.h"
#include "shell.h"
#include "template.h"

namespace {

// Stops the run with a message: the fuzzer reports the input.
void fail(const char *what, const std::string &line, const std::string &got,
          const std::string &want) {
  fprintf(stderr, "template_fuzz: %s\n  line: [%s]\n  got:  [%s]\n  want: [%s]\n", what,
          line.c_str(), got.c_str(), want.c_str());
  abort();
}

// Runs line through /bin/sh and returns what it wrote to standard output.
std::string shell_output(const std::string &line) {
  FILE *p = popen(line.c_str(), "r");
  if (p == nullptr) abort();
  std::string out;
  char block[512];
  for (;;) {
    size_t n = fread(block, 1, sizeof block, p);
    out.append(block, n);
    if (n > 0) continue;
    // The fuzzer's own timer signal may break a read off; the rest follows.
    if (ferror(p) && errno == EINTR) {
      clearerr(p);
      continue;
    }
    break;
  }
  int status = pclose(p);
  if (status != 0)
    fail(("the shell refused the line, status " + std::to_string(status)).c_str(), line, out, "");
  return out;
}

// Checks that plat_shell_quote makes value one literal shell word.
void check_quote(const std::string &value) {
  char quoted[kTextSize];
  if (plat_shell_quote(value.c_str(), quoted, sizeof quoted) != kQuoteDone) {
    if (quoted[0] != '\0') fail("a quote that does not fit left text", quoted, "", value);
    return;
  }
  std::string line = std::string("printf %s ") + quoted;
  std::string got = shell_output(line);
  if (got != value) fail("a quoted value came back changed", line, got, value);
}

// The native form of a path value: each backslash becomes '/'.
std::string native(std::string value) {
  for (char &c : value)
    if (c == '\\') c = '/';
  return value;
}

// Checks build_command against the substitution rule.
void check_template(const std::string &first, const std::string &second) {
  char line[kTextSize];
  CommandBuild built = build_command("printf %s ^s^d", "^s", first.c_str(), "^d",
                                     second.c_str(), line, sizeof line);
  if (built == kCommandTooLong) {
    if (line[0] != '\0') fail("a line that does not fit was left", line, "", "");
    return;
  }
  if (built != kCommandReady) fail("a template with both marks was refused", line, "", "");
  std::string want = native(first) + "^d";
  want.replace(want.find("^d"), 2, native(second));
  std::string got = shell_output(line);
  if (got != want) fail("the command line printed something else", line, got, want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const char *text = reinterpret_cast<const char *>(data);
  const char *nul = static_cast<const char *>(memchr(text, '\0', size));
  std::string first(text, nul ? static_cast<size_t>(nul - text) : size);
  std::string second;
  if (nul != nullptr) {
    const char *rest = nul + 1;
    size_t left = size - first.size() - 1;
    const char *end = static_cast<const char *>(memchr(rest, '\0', left));
    second.assign(rest, end ? static_cast<size_t>(end - rest) : left);
  }
  check_quote(first);
  check_template(first, second);
  return 0;
}
