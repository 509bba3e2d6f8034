#pragma once
// A file a run writes as it goes: bytes gathered in memory and handed to the
// kernel whole at the points the writer chooses (each frame's, say), so what
// is on disk always ends where a piece ended. The first failure sticks: every
// later write is skipped and reports it again, naming the file, so a writer
// may check once at the end of a piece and a damaged file never passes for
// a whole one.

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

class OutputFile {
public:
    // Creates `path` (mode 0666 less the umask), or empties the file there
    // through its descriptor once it is open. Its folder is opened once and
    // the file in it relative to that: the file the run checked for the
    // path (checked_outputs.h), or a new one made exclusively where none
    // is; never a file a link swapped in since points to, never one through
    // a dangling link, never, for a path not checked, through a link at its
    // end. Null with `error` ("cannot create PATH: reason", or `failing` in
    // place of "cannot create") when it cannot be had.
    static std::unique_ptr<OutputFile> create(const std::string& path, std::string* error,
                                              const char* failing = "cannot create");
    // Standard output (`fd`: where it is now), named "stdout"; closing it
    // leaves the descriptor open.
    static std::unique_ptr<OutputFile> standardOutput(int fd);
    ~OutputFile();  // closes without a word when close() was not called
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Into the buffer; nothing reaches the file before flush().
    void append(const void* data, std::size_t size);
    void append(const std::string& text) { append(text.data(), text.size()); }
    // Writes the buffer, and `bytes` over the file from `offset` on, where
    // the file allows it (see seekable()). False with `error` on failure.
    bool flush(std::string* error);
    bool writeAt(off_t offset, const std::string& bytes, std::string* error);
    // Flushes and closes. False with `error` if anything failed, now or
    // before, or if the descriptor no longer holds the file opened, as long
    // as the host wrote it.
    bool close(std::string* error);

    // A regular file, or another that takes writes at an offset.
    bool seekable() const { return seekable_; }
    bool failed() const { return problem_ != 0; }
    const std::string& name() const { return name_; }
    // Bytes handed to the kernel so far (the size of a file made here).
    off_t written() const { return written_; }

    // When the file will not be whole (a write failed, or the run gave up
    // before writing it): removes it when it is still the regular file made
    // here, and says what became of it (" (removed)", " (left incomplete:
    // cannot remove it: reason)", or "" for standard output or a device), to
    // be put after the message that says why.
    std::string removeIncomplete();

private:
    OutputFile(std::string name, int fd, bool owned);
    bool failure(std::string* error) const;
    bool stillOwnFile(std::string* error) const;

    std::string name_;
    int fd_ = -1;
    bool owned_ = true;  // closed by this object
    bool seekable_ = false;
    bool regular_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    std::string buffer_;
    off_t written_ = 0;
    int problem_ = 0;  // the errno that stuck, or 0
};
