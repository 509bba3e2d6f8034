#pragma once
// `--wedge-slurm FILE`: a Slurm batch script, an array job of one task per
// variation (`#SBATCH --array=0-N`), task K running variation K
// ($SLURM_ARRAY_TASK_ID). Its logs go to `logFolder`; `gather` is the
// command that builds the sheet once the array is done, written into the
// script's comments for the user to run or to submit after it.

#include <string>
#include <vector>

std::string slurmScriptText(const std::vector<std::vector<std::string>>& commands, const std::string& logFolder,
                            const std::vector<std::string>& gather);
