/*
 * Writes a text through OutputFile; when closing fails, the incomplete file is removed and that
 * step's message joins the error.
 */
#include "host/wedge/text_file_writing.h"

#include <memory>

#include "host/file/output_file.h"

bool writeTextFile(const std::string& path, const std::string& text, std::string* error)
{
    std::unique_ptr<OutputFile> file = OutputFile::create(path, error, "cannot write");
    if (!file) {
        return false;
    }
    file->append(text);
    if (!file->close(error)) {
        *error += file->removeIncomplete();
        return false;
    }
    return true;
}
