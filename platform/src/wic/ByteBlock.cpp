#include "wic/ByteBlock.h"

#include "win32/WideString.h"

#include <wincodec.h>

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace sw::wic {
namespace {

HRESULT FromErrno(int error, const std::string& name) {
    switch (error) {
        case ENOENT: {
            // Windows tells a missing file from a missing folder on the way to it.
            const size_t slash = name.find_last_of('/');
            if (slash == std::string::npos || slash == 0)
                return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
            struct stat parent;
            const std::string folder = name.substr(0, slash);
            return ::stat(folder.c_str(), &parent) == 0 ? HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND)
                                                        : HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        }
        case ENOTDIR:
            return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        case EACCES:
        case EPERM:
        case EISDIR:
            return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
        case ENOMEM:
            return E_OUTOFMEMORY;
        default:
            return E_FAIL;
    }
}

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return m_fd; }

  private:
    int m_fd;
};

}  // namespace

std::shared_ptr<const ByteBlock> ByteBlock::Borrow(const BYTE* data, size_t size) {
    auto block = std::make_shared<ByteBlock>();
    block->m_data = data;
    block->m_size = size;
    return block;
}

std::shared_ptr<const ByteBlock> ByteBlock::Own(std::vector<BYTE> bytes) {
    auto block = std::make_shared<ByteBlock>();
    block->m_owned = std::move(bytes);
    block->m_data = block->m_owned.data();
    block->m_size = block->m_owned.size();
    return block;
}

HRESULT ReadWholeFile(const wchar_t* fileName, std::shared_ptr<const ByteBlock>* block) {
    *block = nullptr;
    if (!*fileName)
        return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
    const std::optional<std::string> name = ToMultibyte(fileName);
    if (!name)
        return HRESULT_FROM_WIN32(ERROR_NO_UNICODE_TRANSLATION);

    // Non-blocking, so a FIFO without a writer cannot hold the open up; its type is refused below.
    FileDescriptor file(::open(name->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (file.Get() < 0)
        return FromErrno(errno, *name);
    struct stat info;
    if (::fstat(file.Get(), &info) != 0)
        return FromErrno(errno, *name);
    // CreateFile refuses to open a folder as a file; devices and pipes are no image files either.
    if (!S_ISREG(info.st_mode))
        return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);

    // Read, not mapped: a file that shrinks while a decoder works through a mapping of it ends the
    // process with SIGBUS. The bytes read are the picture as it was; a file that shrinks while it is
    // being read fails the load.
    std::vector<BYTE> bytes;
    try {
        bytes.resize(static_cast<size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return FromErrno(errno, *name);
        if (count == 0)
            return HRESULT_FROM_WIN32(ERROR_HANDLE_EOF);
        filled += static_cast<size_t>(count);
    }
    *block = ByteBlock::Own(std::move(bytes));
    return S_OK;
}

}  // namespace sw::wic
