#include "common/BoundedFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vantorel {
namespace {

// A file is read whole up to the limit and refused past it, and what is read
// takes the memory the file needs, not the limit's: a list of a few hundred
// bytes read under a snapshot's 64 MiB limit must not hold 64 MiB.
TEST(BoundedFile, ReadsWhatTheFileHoldsIntoRoomForItUpToTheLimit) {
    struct Case {
        const char* what;
        qint64 size;
        qint64 limit;
        bool read;
    };
    const Case cases[] = {
        {"empty", 0, 10, true},
        {"a few hundred bytes under a snapshot's limit", 300, 64 << 20, true},
        {"exactly the limit", 200000, 200000, true},
        {"one byte past the limit", 200001, 200000, false},
        {"megabytes under a larger limit", 3 << 20, 64 << 20, true},
    };
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("file"));
    for (const Case& c : cases) {
        QByteArray content(qsizetype(c.size), Qt::Uninitialized);
        for (qsizetype i = 0; i < content.size(); ++i)
            content[i] = char('a' + i % 23);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(content), content.size());
        }
        QString why;
        const std::optional<QByteArray> bytes = readBoundedFile(path, c.limit, &why);
        ASSERT_EQ(bytes.has_value(), c.read) << c.what;
        if (!bytes) {
            EXPECT_EQ(why, QStringLiteral("%1바이트보다 깁니다").arg(c.limit)) << c.what;
            continue;
        }
        EXPECT_EQ(*bytes, content) << c.what;
        EXPECT_LE(bytes->capacity(), 2 * c.size + 4096) << c.what;
    }
}

} // namespace
} // namespace vantorel
