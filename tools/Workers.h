// Workers: runs independent jobs in child processes, so that long level sweeps use several cores.
//
// The game keeps its class-wide state in statics, so two engines cannot run side by side in one
// process; a process each can. RunInWorkers forks `workers` children (1: everything runs here,
// no fork); job i goes to child i mod workers, and each child writes its jobs' answers back
// through a pipe. The answers come back in job order. A child that dies takes its jobs with it:
// their answers are empty and `failed` says so.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tools {

std::vector<std::string> RunInWorkers(int jobs, int workers,
                                      const std::function<std::string(int)>& job, bool& failed);

}  // namespace tools
