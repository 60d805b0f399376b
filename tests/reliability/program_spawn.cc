#include "program_spawn.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "emulator.h"
#include "faults.h"
#include "file_text.h"
#include "scratch.h"

// Starts the binary, through the emulator of a cross build, with the
// fault in its environment or none there.
Spawned spawn_faulty(const std::string &dir, const std::string &fault,
                     const std::string &tag, const std::vector<std::string> &args) {
  Spawned run{{-1}, dir + "/.output-" + tag};
  std::vector<std::string> set_env;
  std::vector<std::string> unset_env;
  if (fault.empty()) {
    unset_env.push_back(kFaultVariable);
  } else {
    set_env.push_back(std::string(kFaultVariable) + "=" + fault);
  }
  std::vector<std::string> command = emulated_command(RAZOZAZ_FAULTS_BINARY);
  command.insert(command.end(), args.begin(), args.end());
  run.process = start_process(command, dir, run.output_path, set_env, unset_env);
  if (run.process.id < 0) ADD_FAILURE() << "cannot start " << RAZOZAZ_FAULTS_BINARY;
  return run;
}

// Waits for the child and reads what it wrote.
SpawnEnd wait_spawned(const Spawned &run) {
  if (run.process.id < 0) return {-1, 0, {}};
  ProcessEnd end = wait_process(run.process);
  std::string output = text_from_file_form(read_file(run.output_path));
  std::remove(run.output_path.c_str());
  return {end.exit_code, end.signal, output};
}

// Starts one run and waits for its end.
SpawnEnd run_faulty(const std::string &dir, const std::string &fault,
                    const std::vector<std::string> &args) {
  return wait_spawned(spawn_faulty(dir, fault, "run", args));
}
