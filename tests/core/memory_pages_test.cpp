/*
 * Maps real files and reads their resident size from the kernel to check that read-only file pages
 * under a folder can be dropped from memory and come back from the file when touched. MappedFile
 * writes a patterned file and reads it through, so its pages are resident before a release is
 * tried. Mappings that are writable, hold a changed page or lie in another folder have to keep
 * their pages. The delayed release runs on a fake clock, so its waiting period takes no real time.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include "core/memory/ResidentPages.h"
#include "support/FakeTime.h"

namespace {

// 32 pages of 4096 bytes make each test mapping 131072 bytes, or 128 KiB.
constexpr qsizetype kPages = 32;
constexpr qsizetype kPage = 4096;

// The resident KiB of the mapping that starts at `start`, from /proc/self/smaps.
qint64 residentKiB(const void* start) {
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return -1;
    // A header begins with the start and end address in plain lower-case hex, joined by a dash.
    // Including the dash keeps a short address from matching the beginning of a longer one.
    const QByteArray head = QByteArray::number(quintptr(start), 16) + '-';
    bool inside = false;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        if (line.startsWith(head))
            inside = true;
        else if (inside && line.startsWith("Rss:"))
            return line.mid(4).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// A file of `kPages` pages, each filled with its number, mapped privately and read through.
class MappedFile {
public:
    MappedFile(const QString& path, int protection) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // The letters repeat after 26 pages: page 25 is filled with 'z' and page 26 with 'a'
        // again.
        for (qsizetype i = 0; i < kPages; ++i) file.write(QByteArray(kPage, char('a' + i % 26)));
        file.close();
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // The mapping stays valid after the file is closed at the end of the constructor.
        // MAP_PRIVATE keeps writes in memory, so the file on disk stays as written.
        data_ = static_cast<char*>(mmap(nullptr, kPages * kPage, protection, MAP_PRIVATE, file.handle(), 0));
        EXPECT_NE(data_, MAP_FAILED);
        // One read per page brings it into memory. The volatile sum keeps the compiler from
        // dropping reads whose result is not used.
        volatile char sum = 0;
        for (qsizetype i = 0; i < kPages; ++i) sum = sum + data_[i * kPage];
    }
    ~MappedFile() { munmap(data_, kPages * kPage); }
    char* data() const { return data_; }
    // Looks at the first and last byte of each page. This also touches the pages, so released ones
    // become resident again.
    bool intact() const {
        for (qsizetype i = 0; i < kPages; ++i)
            if (data_[i * kPage] != char('a' + i % 26) || data_[i * kPage + kPage - 1] != char('a' + i % 26))
                return false;
        return true;
    }

private:
    char* data_ = nullptr;
};

TEST(ResidentPages, ReadOnlyMappingsUnderTheFolderAreReleasedAndReadAgainFromTheFile) {
    QTemporaryDir dir;
    const MappedFile code(dir.filePath(QStringLiteral("libcode.so")), PROT_READ);
    ASSERT_GT(residentKiB(code.data()), 0);

    EXPECT_GE(orvel::releaseReadOnlyPages(dir.path()), kPages * kPage);
    // Measured before intact(), which would bring the pages back and hide the release.
    EXPECT_EQ(residentKiB(code.data()), 0);
    EXPECT_TRUE(code.intact());
    EXPECT_GT(residentKiB(code.data()), 0);
}

TEST(ResidentPages, WrittenMappingsAndFilesElsewhereAreLeftAlone) {
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    // Written once, then made read-only, as the loader does with relocated data.
    const MappedFile relocated(dir.filePath(QStringLiteral("librelocated.so")), PROT_READ | PROT_WRITE);
    // The write gives the process its own copy of the first page. The file still holds 'a' there,
    // so dropping that page would lose the 'Z'.
    relocated.data()[0] = 'Z';
    ASSERT_EQ(mprotect(relocated.data(), kPages * kPage, PROT_READ), 0);
    const MappedFile writable(dir.filePath(QStringLiteral("libwritable.so")), PROT_READ | PROT_WRITE);
    const MappedFile other(elsewhere.filePath(QStringLiteral("libother.so")), PROT_READ);
    const qint64 otherBefore = residentKiB(other.data());
    const qint64 writableBefore = residentKiB(writable.data());

    EXPECT_EQ(orvel::releaseReadOnlyPages(dir.path()), 0);
    EXPECT_EQ(relocated.data()[0], 'Z');
    EXPECT_EQ(residentKiB(other.data()), otherBefore);
    EXPECT_EQ(residentKiB(writable.data()), writableBefore);
    // A folder whose name merely starts like the mapping's does not hold it.
    EXPECT_EQ(orvel::releaseReadOnlyPages(elsewhere.path().chopped(1)), 0);
    EXPECT_EQ(residentKiB(other.data()), otherBefore);
}

TEST(ResidentPages, SettledReleaseWaitsForQuietAfterTheLastChange) {
    QTemporaryDir dir;
    const MappedFile code(dir.filePath(QStringLiteral("libcode.so")), PROT_READ);
    orvel::test::FakeTime time;
    orvel::SettledPageRelease release(time, dir.path());

    release.settle();
    time.advance(orvel::SettledPageRelease::kQuietMs - 1);
    release.settle();  // a screen change starts the wait again
    // By now 2 * kQuietMs - 2 ms have passed since the first settle() but only kQuietMs - 1 since
    // the second, so the pages must still be there. One more millisecond completes the wait.
    time.advance(orvel::SettledPageRelease::kQuietMs - 1);
    EXPECT_GT(residentKiB(code.data()), 0);
    time.advance(1);
    EXPECT_EQ(residentKiB(code.data()), 0);
}

}  // namespace
