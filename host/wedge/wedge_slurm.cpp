/*
 * Builds the text of a batch script whose array index picks one command through a shell case
 * statement. The same zero-based position numbers the array range, the case branches and the error
 * text, so they have to change together.
 */
#include "host/wedge/wedge_slurm.h"

#include "host/wedge/shell_words.h"

std::string slurmScriptText(const std::vector<std::vector<std::string>>& commands, const std::string& logFolder,
                            const std::vector<std::string>& gather)
{
    // The highest task index, so 3 commands give 2. An empty list is handled apart because size()
    // - 1 would wrap around to a huge unsigned number.
    const std::string last = std::to_string(commands.empty() ? 0 : commands.size() - 1);
    // The #SBATCH lines stay ahead of any command, since sbatch stops reading them at the first
    // one. In the log name, %A is the array's job id and %a the task index.
    std::string text = "#!/bin/sh\n"
                       "#SBATCH --job-name=wedge\n"
                       "#SBATCH --array=0-" +
                       last +
                       "\n"
                       "#SBATCH --ntasks=1\n"
                       "#SBATCH --output=" +
                       logFolder + "/slurm-%A_%a.out\n";
    text += "# A wedge of " + std::to_string(commands.size()) +
            " variations written by modeler-host: task K runs variation K.\n"
            "#   sbatch THIS_FILE (or sbatch --array=0-" +
            last +
            "%LIMIT THIS_FILE to run at most LIMIT at once)\n"
            "# Then the sheet, once every task is done:\n"
            "#   " +
            shellLine(gather) +
            "\n"
            "case \"$SLURM_ARRAY_TASK_ID\" in\n";
    for (std::size_t k = 0; k < commands.size(); ++k) {
        // With exec the command replaces the shell, so its exit status becomes the task's own.
        text += std::to_string(k) + ") exec " + shellLine(commands[k]) + " ;;\n";
    }
    text += "*) echo \"wedge: no variation $SLURM_ARRAY_TASK_ID (0 to " + last +
            ")\" >&2; exit 2 ;;\n"
            "esac\n";
    return text;
}
