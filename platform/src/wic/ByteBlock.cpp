/*
 * Provides encoded bytes from three origins behind one read-only pointer and size: lent memory, an
 * owned vector, or a private file mapping. ReadWholeFile opens, checks, maps and guards a file in
 * that order, and translates errno values to Windows errors. Only a mapping needs explicit
 * release, which the destructor does.
 */
#include "wic/ByteBlock.h"

#include "wic/MappingGuard.h"
#include "win32/WideString.h"

#include <wincodec.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sw::wic {
namespace {

HRESULT FromErrno(int error, const std::string& name) {
    switch (error) {
        case ENOENT: {
            // Windows tells a missing file from a missing folder on the way to it.
            const size_t slash = name.find_last_of('/');
            // Without a folder part, or directly under the root, the folder exists, so only the
            // file can be missing. For /a/b.png the folder /a is tested.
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

// Closes the descriptor on every way out of ReadWholeFile. A mapping stays valid after its
// descriptor is closed.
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

ByteBlock::~ByteBlock() {
    if (m_mapped) {
        // The guard goes first: after the unmap these addresses may be given to something else.
        UnguardMapping(m_mapped);
        ::munmap(m_mapped, m_size);
    }
}

// Nothing is copied, so the lender must keep the memory alive and unchanged for as long as the
// block is in use.
std::shared_ptr<const ByteBlock> ByteBlock::Borrow(const BYTE* data, size_t size) {
    auto block = std::make_shared<ByteBlock>();
    block->m_data = data;
    block->m_size = size;
    return block;
}

std::shared_ptr<const ByteBlock> ByteBlock::Own(std::vector<BYTE> bytes) {
    auto block = std::make_shared<ByteBlock>();
    block->m_owned = std::move(bytes);
    // Taken after the move, because the pointer must lead into the block's own vector.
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

    auto mapped = std::make_shared<ByteBlock>();
    // mmap refuses a length of zero, so an empty file succeeds as a block with a null pointer and
    // size 0.
    if (info.st_size > 0) {
        const size_t size = static_cast<size_t>(info.st_size);
        void* view = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file.Get(), 0);
        if (view == MAP_FAILED)
            return errno == ENOMEM ? E_OUTOFMEMORY : FromErrno(errno, *name);
        // The guard gets the address of the block's own flag, which stays put because the block is
        // on the heap. m_mapped is set only afterwards, so on failure the destructor does not
        // release the view a second time.
        if (!GuardMapping(view, size, &mapped->m_cut)) {
            ::munmap(view, size);
            return E_OUTOFMEMORY;
        }
        mapped->m_mapped = view;
        mapped->m_data = static_cast<const BYTE*>(view);
        mapped->m_size = size;
    }
    *block = std::move(mapped);
    return S_OK;
}

}  // namespace sw::wic
