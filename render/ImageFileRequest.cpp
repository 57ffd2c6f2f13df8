/*
 * Keeps one pending path under a lock; a Set that lands just after Take's unlocked test waits for
 * the next Take.
 */
#include "render/ImageFileRequest.h"

void ImageFileRequest::Set(const wchar_t* path) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_path = path;
    m_imageUpdateRequested = true;
}

bool ImageFileRequest::Take(std::wstring* path) {
    if (!m_imageUpdateRequested)
        return false;
    const std::lock_guard<std::mutex> lock(m_mutex);
    *path = m_path;
    m_imageUpdateRequested = false;
    return true;
}
