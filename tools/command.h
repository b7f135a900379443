#pragma once

#include <QStringList>

// A console command: gets its arguments (after the command name), prints to
// stdout/stderr, returns the exit code. Each command lives in its own
// cmd_<name>.cpp and registers itself with TARVO_DW_COMMAND.
namespace tarvo::dw {

using CommandFn = int (*)(const QStringList& args);

struct CommandRegistration {
    CommandRegistration(const char* name, const char* usage, CommandFn fn);
};

// Writes UTF-8 text and a line end to stdout / stderr.
void out(const QString& line);
void err(const QString& line);

} // namespace tarvo::dw

#define TARVO_DW_COMMAND(name, usage, fn) static ::tarvo::dw::CommandRegistration tarvo_dw_cmd_##fn(name, usage, fn)
