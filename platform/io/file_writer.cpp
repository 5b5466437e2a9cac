/*
 * Runs posted jobs on one worker thread and parks each outcome until poll() collects it. A job
 * moves from _queue through run() to _finished, and poll() passes its result to the callback.
 * _mutex guards both queues and both flags; _wake rouses the worker, _idle rouses drain().
 */
#include "platform/io/file_writer.h"

namespace qv {

// _thread is declared last, so the mutex, queues and flags exist before run() touches them.
FileWriter::FileWriter() : _thread([this] { run(); }) {}

FileWriter::~FileWriter() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    _wake.notify_all();
    _thread.join();
}

void FileWriter::post(std::string path, Make make, bool keep_backup, Done done) {
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(Job{std::move(path), std::move(make), keep_backup, std::move(done), {}});
    }
    _wake.notify_one();
}

void FileWriter::run() {
    std::unique_lock lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return _stop || !_queue.empty(); });
        if (_queue.empty()) return;  // stopping, and everything posted has run
        Job job = std::move(_queue.front());
        _queue.pop_front();
        _running = true;
        // Bytes are made and written unlocked, so post() and busy() need not wait for the disk.
        lock.unlock();
        std::string message;
        if (std::optional<std::string> bytes = job.make ? job.make(&message) : std::nullopt) {
            job.result = FileAccess::replace(job.path, *bytes, job.keep_backup);
        } else {
            job.result.status = ReplaceResult::Status::WriteFailed;
            job.result.error = message.empty() ? "the content could not be made" : message;
        }
        lock.lock();
        _running = false;
        _finished.push_back(std::move(job));
        _idle.notify_all();
    }
}

int FileWriter::poll() {
    // Swapping the list out lets callbacks run unlocked, so one may itself call post().
    std::deque<Job> done;
    {
        std::lock_guard lock(_mutex);
        done.swap(_finished);
    }
    for (Job& job : done)
        if (job.done) job.done(job.result);
    return static_cast<int>(done.size());
}

void FileWriter::drain() {
    {
        std::unique_lock lock(_mutex);
        _idle.wait(lock, [this] { return _queue.empty() && !_running; });
    }
    (void)poll();
}

bool FileWriter::busy() const {
    std::lock_guard lock(_mutex);
    return !_queue.empty() || _running || !_finished.empty();
}

}  // namespace qv
