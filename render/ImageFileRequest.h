// The hand-over of a file name from the console thread to the image renderer's worker. Requests made
// between two frames coalesce: the worker takes the last one, once.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

class ImageFileRequest {
  public:
    // Replaces any request the worker has not taken yet.
    void Set(const wchar_t* path);
    // True when a request was pending: `path` receives it and the request is gone.
    bool Take(std::wstring* path);

  private:
    // The flag spares the worker the lock on frames without a request. The path and the flag change
    // together under the lock, so a request made while the worker takes another is neither torn nor
    // lost, and is not taken twice.
    std::atomic<bool> m_imageUpdateRequested{false};
    std::mutex m_mutex;
    std::wstring m_path;
};
