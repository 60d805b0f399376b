// Command templates: turning an archiver's command template into a command
// line by putting values in place of its placeholders "^s" and "^d".
#pragma once

#include <cstddef>

#include "os.h"

// The placeholders: the source file, and the destination directory or archive.
constexpr const char kSourceMark[] = "^s";
constexpr const char kDestinationMark[] = "^d";

// Results of build_command.
enum CommandBuild {
  kCommandReady = 0,     // line holds the finished command line
  kCommandNoFirst = 1,   // the template holds no first placeholder
  kCommandNoSecond = 2,  // the text after the first substitution holds no second one
  kCommandTooLong = 3,   // the command line does not fit the line's size
  kCommandNoTemplate = 4,  // the definition holds no such template (archiver_command)
  kCommandNotLiteral = 5,  // a value holds what the interpreter cannot take
                           // literally (on Windows '%' or '!'): not run
  kCommandQuotedMark = 6,  // the template puts a placeholder in quotes, or
                           // leaves a quote open: not run
};

// How a template's placeholders stand for the interpreter.
enum TemplateQuoting {
  kMarksBare = 0,          // every "^s" and "^d" stands outside quotes
  kMarkQuoted = 1,         // one stands inside quotes, where the quotes of
                           // its value would be undone
  kQuoteLeftOpen = 2,      // a quote opened in the template is never closed
};

// Tells whether a "^s" or "^d" of command_template stands inside the quotes
// of the interpreter shell (/bin/sh: '...', "..." and backslashes; cmd.exe:
// "..." and carets), or a quote is left open.
TemplateQuoting template_quoting(PlatShellKind shell, const char *command_template);

// Builds the command line of command_template into line (size bytes, at
// most kPlatCommandSize): the first occurrence of first_mark becomes
// first_value, then the first occurrence of second_mark in the text so
// made, the inserted value included, becomes second_value. Values are quoted for the interpreter
// where they hold anything else than letters, digits and a few safe marks
// ([A-Za-z0-9._/:@%+=,-] for /bin/sh), an empty value is empty text, and
// the template's own text is kept as written. A template that
// template_quoting finds anything but kMarksBare gives kCommandQuotedMark,
// as its quotes would turn a value's back into commands. line is empty
// unless the result is kCommandReady.
CommandBuild build_command(const char *command_template, const char *first_mark,
                           const char *first_value, const char *second_mark,
                           const char *second_value, char *line, size_t size);
