#pragma once
// A worker thread that makes a file's bytes and replaces the file crash-safely, so the main thread
// never waits for sealing or for the disk. Jobs run one at a time in the order posted; their results
// come back on the main thread through poll(), never from the worker.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/io/file_access.h"

namespace qv {

class FileWriter {
  public:
    // Runs on the worker; nothing means the bytes could not be made (the message says why).
    using Make = std::function<std::optional<std::string>(std::string* message)>;
    using Done = std::function<void(const ReplaceResult&)>;  // on the main thread, in poll()

    FileWriter();
    ~FileWriter();  // finishes every job posted, then stops (results not yet polled are dropped)
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    void post(std::string path, Make make, bool keep_backup, Done done);
    int poll();    // hands finished results to their callbacks; returns how many
    void drain();  // waits until every posted job has run, then polls
    [[nodiscard]] bool busy() const;  // a job is queued, running or waiting for poll()

  private:
    struct Job {
        std::string path;
        Make make;
        bool keep_backup = true;
        Done done;
        ReplaceResult result;
    };
    void run();

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Job> _queue;
    std::deque<Job> _finished;
    bool _running = false;
    bool _stop = false;
    std::thread _thread;
};

}  // namespace qv
